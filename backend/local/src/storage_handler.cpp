/*
 * Serves the object part of a storage API: uploads, deletes and public downloads, with a database
 * row for each object and its bytes in a file named by the row's id. Each handler first settles
 * who the caller is, then does its work inside guarded, which turns anything thrown as a
 * StorageError, a PgException or a standard exception into a JSON error reply. Within a
 * transaction the role matters: bucket lookups switch to the service role, and upload and delete
 * then switch to the caller, so that row-level security judges their change. Uploaded bytes reach
 * a temporary file before the transaction opens, and deleted files go only after it commits.
 */
#include "storage_handler.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "guarded_server.hpp"
#include "json_body.hpp"
#include "jwt.hpp"
#include "pg.hpp"

namespace brinka {
namespace fs = std::filesystem;

namespace {

// What the handlers throw to end a request with a chosen reply. It does not derive from
// std::exception, so guarded needs a catch clause of its own for it. status_code is text because
// it goes into the JSON body; send_storage_error works out the HTTP status from it.
struct StorageError {
    std::string status_code, error, message;
};

const StorageError kNotFound{"404", "not_found", "Object not found"};
const StorageError kBucketNotFound{"404", "Bucket not found", "Bucket not found"};
const StorageError kBadName{"400", "InvalidKey", "Invalid key"};

// The file is found by id alone, so bucket and object names never become part of a path on disk.
fs::path object_file(const Config& cfg, const std::string& id) {
    // Ids come from the database as uuids; nothing from the request names a file.
    return fs::path(cfg.data_dir) / "objects" / id;
}

// Returns true when it has already written the error reply; the handler must then return without
// touching the response again. Key problems answer 401 in the body, token problems 400.
bool refuse_caller(const Caller& caller, httplib::Response& res) {
    switch (caller.error) {
    case CallerError::None:
        return false;
    case CallerError::NoApiKey:
    case CallerError::BadApiKey:
        send_storage_error(res, "401", "Unauthorized", caller.error_message);
        return true;
    case CallerError::ExpiredJwt:
    case CallerError::BadJwt:
        send_storage_error(res, "400", "InvalidJWT", caller.error_message);
        return true;
    }
    return false;
}

// Bucket and public-object lookups are the storage service's own, not the
// caller's: they run as the service role, which row-level security lets by.
bool bucket_exists(const std::string& bucket, bool* is_public = nullptr) {
    // "set local" lasts until the transaction ends, so this function must be called inside one,
    // and the role stays switched after it returns. A caller whose next statement should face
    // row-level security has to call act_as first; upload and remove do so, while public_read
    // stays on the service role for its lookup.
    pg_exec("set local role service_role");
    const PgResult r = pg_exec("select public from storage.buckets where id = $1", {bucket});
    if (r.rows() == 0)
        return false;
    // Written only when the bucket exists; for a missing one the caller's variable keeps its
    // earlier value.
    if (is_public)
        *is_public = r.get(0, 0) == "t";
    return true;
}

// Raster images a browser shows as pictures and never runs as a page.
bool inline_image(const std::string& mime) {
    // SVG is left out because an SVG document can carry scripts. A type not listed here makes
    // public_read send the file as a download.
    static const char* kTypes[] = {"image/png",  "image/jpeg", "image/gif",  "image/webp",
                                   "image/avif", "image/bmp",  "image/heic", "image/heif"};
    for (const char* t : kTypes) {
        if (mime == t)
            return true;
    }
    return false;
}

// Reduces a Content-Type value to the bare lower-case type, the form that inline_image and the
// bucket's allowed types are compared with. "Image/PNG ; q=1" is cut at the semicolon to
// "Image/PNG ", loses its trailing space and becomes "image/png". Without a semicolon find gives
// npos and the whole string is kept; an empty value stays empty, and the callers put a default in
// its place.
std::string media_type(const std::string& content_type) {
    std::string type = content_type.substr(0, content_type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    for (auto& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

// The bucket's own limits: its largest object and the types it takes.
void check_bucket_limits(const std::string& bucket, const std::string& mime, std::size_t size) {
    // A null size limit is read as 0, and a null list of types admits every type.
    const PgResult r = pg_exec("select coalesce(file_size_limit, 0)::text, "
                               "allowed_mime_types is null or $2 = any(allowed_mime_types) "
                               "from storage.buckets where id = $1",
                               {bucket, mime});
    if (r.rows() == 0)
        throw kBucketNotFound;
    const long long limit = std::stoll(r.get(0, 0));
    // Zero means no limit of the bucket's own. With a limit of 1000, an object of 1000 bytes
    // passes and one of 1001 is refused.
    if (limit > 0 && static_cast<long long>(size) > limit)
        throw StorageError{"413", "Payload too large",
                           "The object exceeded the maximum allowed size"};
    if (r.get(0, 1) != "t")
        throw StorageError{"415", "invalid_mime_type", "mime type " + mime + " is not supported"};
}

// Translates PostgreSQL error codes into storage replies: 23505 is a unique violation, here an
// object name already taken, 42501 a refused privilege or policy, and 23503 a broken foreign key,
// answered as a missing bucket. Other codes are logged with the database's message, while the
// client gets only a general 500, so internal details stay on the server.
StorageError from_pg(const PgError& e) {
    if (e.sqlstate == "23505")
        return {"409", "Duplicate", "The resource already exists"};
    if (e.sqlstate == "42501")
        return {"403", "Unauthorized", "new row violates row-level security policy"};
    if (e.sqlstate == "23503")
        return kBucketNotFound;
    if (e.sqlstate == "53400")
        return {"413", "Payload too large", "The storage quota of this account is used up"};
    std::cerr << "storage: database error " << e.sqlstate << ": " << e.message << "\n";
    return {"500", "Internal", "Internal Server Error"};
}

// Runs a handler's body and turns what it throws into a reply. Code inside can therefore throw at
// any depth, and destructors tidy up on the way out, such as the one that deletes a half-written
// upload.
template <typename F> void guarded(httplib::Response& res, F&& run) {
    try {
        run();
    } catch (const StorageError& e) {
        send_storage_error(res, e.status_code, e.error, e.message);
    } catch (const PgException& e) {
        const StorageError s = from_pg(e.error);
        send_storage_error(res, s.status_code, s.error, s.message);
    } catch (const std::exception& e) {
        std::cerr << "storage: internal error: " << e.what() << "\n";
        send_storage_error(res, "500", "Internal", "Internal Server Error");
    }
}

// An upload's bytes on their way to the object's file: streamed from the
// request into a temporary file beside the objects, so an upload costs disk,
// not memory. Removed unless kept.
class IncomingFile {
public:
    // The random part of the name keeps uploads running at the same time from sharing a file.
    // Standing in the same directory as the finished objects lets keep_as move the file with a
    // plain rename instead of a copy.
    explicit IncomingFile(const Config& cfg)
        : path_(fs::path(cfg.data_dir) / "objects" / (".incoming-" + random_hex(16))) {
        fs::create_directories(path_.parent_path());
        out_.open(path_, std::ios::binary | std::ios::trunc);
        if (!out_)
            throw std::runtime_error("could not create an upload file");
    }
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;
    ~IncomingFile() {
        if (!kept_) {
            // The error_code overload is used because a destructor must not throw, least of all
            // while another exception is unwinding.
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    // False once the object would pass the largest size.
    bool write(const char* data, std::size_t n, std::size_t limit) {
        // Bytes are counted before the check, so a refused chunk still pushes size() past the
        // limit. With a limit of 10 and two chunks of 6, the second makes size_ 12 and is not
        // written. upload relies on this to tell an object that is too large from a read that
        // failed for another reason.
        size_ += n;
        if (size_ > limit)
            return false;
        out_.write(data, static_cast<std::streamsize>(n));
        return static_cast<bool>(out_);
    }
    [[nodiscard]] std::size_t size() const { return size_; }
    void keep_as(const fs::path& target) {
        // Closing flushes the last buffered bytes, so a full disk may show only here. The stream
        // is checked before the rename so that a cut-off file never takes the object's name.
        out_.close();
        if (!out_)
            throw std::runtime_error("could not write object file");
        // On POSIX systems rename replaces an existing target in one step, which is how an upsert
        // swaps in new bytes under the same id. kept_ is set only after it succeeds; if it throws,
        // the destructor still removes the temporary file.
        fs::rename(path_, target);
        kept_ = true;
    }

private:
    fs::path path_;
    std::ofstream out_;
    std::size_t size_ = 0;
    bool kept_ = false;
};

const StorageError kTooLarge{"413", "Payload too large",
                             "The object exceeded the maximum allowed size"};

// Streams the body to disk, records the object's row as the caller, checks the bucket's limits,
// and only then moves the file into place and commits. upsert_default is what the route's verb
// means when the request has no x-upsert header.
void upload(const httplib::Request& req, httplib::Response& res,
            const httplib::ContentReader& reader, const Config& cfg, bool upsert_default) {
    const Caller caller = resolve_caller(req, cfg);
    if (refuse_caller(caller, res))
        return;
    guarded(res, [&] {
        const std::string bucket = req.matches[1];
        const std::string name = req.matches[2];
        if (!valid_object_name(name))
            throw kBadName;
        IncomingFile incoming(cfg);
        std::string content_type = req.get_header_value("Content-Type");
        bool read = false;
        if (req.is_multipart_form_data()) {
            // Browsers' clients send the file as a form part: the first part
            // that names a file (or has no name) is the object.
            bool chosen = false, taking = false;
            read = reader(
                [&](const httplib::MultipartFormData& part) {
                    // Once a part is chosen, later file parts are skipped. For a part not taken,
                    // the data callback returns true without writing, so that reading goes on to
                    // the parts that follow.
                    taking = !chosen && (!part.filename.empty() || part.name.empty());
                    if (taking) {
                        chosen = true;
                        // The part's own type replaces the request header's, which describes the
                        // multipart wrapping and not the file.
                        content_type = part.content_type;
                    }
                    return true;
                },
                [&](const char* data, std::size_t n) {
                    return !taking || incoming.write(data, n, cfg.max_object_size);
                });
        } else {
            read = reader([&](const char* data, std::size_t n) {
                return incoming.write(data, n, cfg.max_object_size);
            });
        }
        // Must come before the test of read: a write refused for size also makes the reader fail,
        // and would otherwise be reported as an unreadable upload.
        if (incoming.size() > cfg.max_object_size || request_refusal() == 413)
            throw kTooLarge;
        if (!read)
            throw StorageError{"400", "Invalid Input", "The upload could not be read"};
        const std::size_t size = incoming.size();
        content_type = media_type(content_type);
        if (content_type.empty())
            content_type = "application/octet-stream";
        const std::string upsert_header = req.get_header_value("x-upsert");
        // The header, when present, overrides the verb in both directions, and only the exact text
        // "true" turns replacing on. A PUT with "x-upsert: false" is thus a plain insert that
        // fails on an existing name.
        const bool upsert = upsert_header.empty() ? upsert_default : upsert_header == "true";

        // Opened only after the whole body has arrived, so a slow client does not hold a
        // transaction open while it sends.
        Transaction tx;
        if (!bucket_exists(bucket))
            throw kBucketNotFound;
        // Takes the place of the service role that bucket_exists left behind. Without it the
        // insert below would pass by the row-level security policies.
        act_as(caller);
        const Json metadata{{"size", size},
                            {"mimetype", content_type},
                            {"cacheControl", req.has_header("cache-control")
                                                 ? req.get_header_value("cache-control")
                                                 : "max-age=3600"},
                            {"contentLength", size},
                            {"httpStatusCode", 200}};
        // A caller without a user id binds an empty Param; an empty string would make the cast to
        // uuid fail.
        const Param owner = caller.user_id().empty() ? Param{} : Param{caller.user_id()};
        std::string sql = "insert into storage.objects (bucket_id, name, owner, metadata) "
                          "values ($1, $2, $3::uuid, $4::jsonb)";
        if (upsert) {
            // The conflict branch keeps the existing row and so its id, which means the returned
            // id leads to the file already stored for that name.
            sql += " on conflict (bucket_id, name) do update set metadata = excluded.metadata, "
                   "owner = excluded.owner, updated_at = now()";
        }
        const PgResult r =
            pg_exec(sql + " returning id::text", {bucket, name, owner, metadata.dump()});
        const std::string id = r.get(0, 0);
        // The bucket's limits are read as the service role, so they apply even when the caller may
        // not see the bucket's row. A throw from here on skips the commit, and the inserted row
        // does not take effect.
        pg_exec("set local role service_role");
        check_bucket_limits(bucket, content_type, size);
        incoming.keep_as(object_file(cfg, id));
        tx.commit();
        send_json(res, 200, Json{{"Key", bucket + "/" + name}, {"Id", id}});
    });
}

void remove(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    const Caller caller = resolve_caller(req, cfg);
    if (refuse_caller(caller, res))
        return;
    guarded(res, [&] {
        const std::string bucket = req.matches[1];
        if (req.body.size() > cfg.max_json_body)
            throw StorageError{"413", "Payload too large", "The request body is too large"};
        // An empty body is treated as "{}", which then fails the test for prefixes and gets the
        // same 400 as any other object without it.
        const ParsedJson parsed = read_json(req.body.empty() ? "{}" : req.body);
        const Json& body = parsed.value;
        // The order of the tests matters: the value is looked at only after a good parse, and
        // body["prefixes"] only once the key is known to exist, since reading a missing key of a
        // const object is undefined in this JSON library.
        if (parsed.status != JsonRead::Ok || !body.is_object() || !body.contains("prefixes") ||
            !body["prefixes"].is_array()) {
            throw StorageError{"400", "Invalid Input",
                               "body must have required property 'prefixes'"};
        }
        std::vector<std::string> names;
        for (const auto& p : body["prefixes"]) {
            if (!p.is_string())
                throw StorageError{"400", "Invalid Input", "body/prefixes must be strings"};
            names.push_back(p.get<std::string>());
        }
        Transaction tx;
        if (!bucket_exists(bucket))
            throw kBucketNotFound;
        // The delete runs under the caller's own policies. Names that are missing or that the
        // policies hide are simply absent from the returned list, without an error.
        act_as(caller);
        // The names travel as one JSON array parameter.
        const PgResult r = pg_exec(
            "with _d as (delete from storage.objects where bucket_id = $1 and name in "
            "(select jsonb_array_elements_text($2::jsonb)) returning *) "
            "select coalesce(json_agg(json_build_object('name', name, 'bucket_id', bucket_id, "
            "'owner', owner, "
            "'id', id, 'updated_at', updated_at, 'created_at', created_at, 'last_accessed_at', "
            "last_accessed_at, "
            "'metadata', metadata)), '[]')::text, coalesce(json_agg(id::text), '[]')::text from _d",
            {bucket, Json(names).dump()});
        // Committing comes before the files are touched, because a removed file cannot be rolled
        // back: if the commit fails, the rows still have their bytes.
        tx.commit();
        for (const auto& id : Json::parse(r.get(0, 1))) {
            // A file that is already gone or cannot be removed does not turn the reply into an
            // error, since its row has been deleted.
            std::error_code ec;
            fs::remove(object_file(cfg, id.get<std::string>()), ec);
        }
        send_raw_json(res, 200, r.get(0, 0));
    });
}

void public_read(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    const Caller caller = resolve_caller(req, cfg, false);
    if (refuse_caller(caller, res))
        return;
    guarded(res, [&] {
        const std::string bucket = req.matches[1];
        const std::string name = req.matches[2];
        if (!valid_object_name(name))
            throw kNotFound;
        Transaction tx;
        bool is_public = false;
        if (!bucket_exists(bucket, &is_public))
            throw kBucketNotFound;
        // A private bucket gets the same answer as one that does not exist, so the reply does not
        // reveal it.
        if (!is_public)
            throw kBucketNotFound;
        const PgResult r =
            pg_exec("select id::text, coalesce(metadata->>'mimetype', 'application/octet-stream') "
                    "from storage.objects where bucket_id = $1 and name = $2",
                    {bucket, name});
        tx.commit();
        if (r.rows() == 0)
            throw kNotFound;
        // Sent from the file piece by piece, never read whole into memory.
        auto in = std::make_shared<std::ifstream>(object_file(cfg, r.get(0, 0)), std::ios::binary);
        std::error_code ec;
        const auto size = fs::file_size(object_file(cfg, r.get(0, 0)), ec);
        if (!*in || ec)
            throw kNotFound;
        // Stored files never run as pages of this origin: no sniffing, no
        // scripts, and anything but a picture is a download.
        const std::string mime = media_type(r.get(0, 1));
        res.status = 200;
        res.set_header("Cache-Control", "max-age=3600");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
        if (!inline_image(mime))
            res.set_header("Content-Disposition", "attachment");
        // The library calls this after the handler has returned, and repeatedly, so the lambda
        // holds the stream through a shared pointer. Each call seeks to the wanted offset and
        // sends at most 64 KiB: a file of 150000 bytes goes out as 65536, 65536 and 18928.
        // Returning false, when nothing could be read or the client is gone, ends the transfer.
        res.set_content_provider(
            static_cast<std::size_t>(size), mime.empty() ? "application/octet-stream" : mime,
            [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                char chunk[64 * 1024];
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(chunk, static_cast<std::streamsize>(std::min(length, sizeof chunk)));
                const auto got = in->gcount();
                return got > 0 && sink.write(chunk, static_cast<std::size_t>(got));
            });
    });
}

} // namespace

// Accepts relative, slash-separated names of 1 to 1024 bytes. The length counts bytes, not
// characters, and bytes above 0x7F are let through, so names in UTF-8 work.
bool valid_object_name(const std::string& name) {
    if (name.empty() || name.size() > 1024 || name.front() == '/' || name.back() == '/')
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\')
            return false;
    }
    std::size_t start = 0;
    // Checks the name segment by segment. For "a/../b" the segments are "a" and then "..", which
    // is refused; "a//b" fails on the empty segment in the middle, while "a..b" passes because
    // only a whole segment of dots counts.
    while (start <= name.size()) {
        const auto end = name.find('/', start);
        const std::string segment =
            name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

void send_storage_error(httplib::Response& res, const std::string& status_code,
                        const std::string& error, const std::string& message) {
    // The HTTP status is only ever 400 or 500; the finer code travels in the body. A missing
    // object thus answers HTTP 400 with "statusCode" set to "404".
    const int http = status_code == "500" ? 500 : 400;
    send_json(res, http, Json{{"statusCode", status_code}, {"error", error}, {"message", message}});
}

// The handlers keep a reference to cfg, so it must outlive the server. POST and PUT share upload
// and differ only in whether an existing object is replaced by default. Both take a ContentReader,
// which hands over the body in pieces instead of collecting it in req.body as the delete route
// does.
void register_storage_routes(httplib::Server& server, const Config& cfg) {
    server.Get(R"(/storage/v1/object/public/([^/]+)/(.+))",
               [&cfg](const httplib::Request& q, httplib::Response& r) { public_read(q, r, cfg); });
    server.Post(R"(/storage/v1/object/([^/]+)/(.+))",
                [&cfg](const httplib::Request& q, httplib::Response& r,
                       const httplib::ContentReader& body) { upload(q, r, body, cfg, false); });
    server.Put(R"(/storage/v1/object/([^/]+)/(.+))",
               [&cfg](const httplib::Request& q, httplib::Response& r,
                      const httplib::ContentReader& body) { upload(q, r, body, cfg, true); });
    server.Delete(R"(/storage/v1/object/([^/]+))",
                  [&cfg](const httplib::Request& q, httplib::Response& r) { remove(q, r, cfg); });
}

} // namespace brinka
