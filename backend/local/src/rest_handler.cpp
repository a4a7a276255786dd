/*
 * Answers REST calls on tables and functions by building SQL that returns its JSON as text, so
 * PostgreSQL makes the response body. Both handlers run inside guarded, which resolves the caller
 * first and turns exceptions into error responses. Within it the request is parsed, a Transaction
 * is opened, the catalog is consulted and the statement is built with its values bound through a
 * Binder. Then act_as is called, the statement runs, and the transaction is committed before the
 * body is sent; an exception on the way leaves it to roll back.
 */
#include "rest_handler.hpp"

#include <algorithm>
#include <iostream>
#include <set>

#include "json_body.hpp"
#include "rest_query.hpp"

namespace brinka {
namespace {

// Looked for inside the Accept header, so a header that lists further types or parameters still
// asks for a single object.
constexpr const char* kSingleType = "application/vnd.pgrst.object+json";

// All four keys are present in each error; empty details and hint become JSON null, not empty
// strings.
Json error_body(const std::string& code, const std::string& message, const std::string& details,
                const std::string& hint) {
    return Json{{"code", code},
                {"details", details.empty() ? Json(nullptr) : Json(details)},
                {"hint", hint.empty() ? Json(nullptr) : Json(hint)},
                {"message", message}};
}

// A search that may only start at position 0 is a prefix test: "08006" belongs to class "08".
bool starts_with_class(const std::string& code, std::initializer_list<const char*> classes) {
    for (const char* c : classes) {
        if (code.rfind(c, 0) == 0)
            return true;
    }
    return false;
}

// Sends the error for a caller whose keys or token were refused.
bool refuse_caller(const Caller& caller, httplib::Response& res) {
    // A true return means the 401 has already been written, so guarded must not run the handler.
    switch (caller.error) {
    case CallerError::None:
        return false;
    case CallerError::NoApiKey:
        send_json(res, 401,
                  Json{{"message", caller.error_message},
                       {"hint", "No `apikey` request header or url param was found."}});
        return true;
    case CallerError::BadApiKey:
        send_json(res, 401, Json{{"message", caller.error_message}});
        return true;
    case CallerError::ExpiredJwt:
        send_json(res, 401, error_body("PGRST301", "JWT expired", "", ""));
        return true;
    case CallerError::BadJwt:
        send_json(res, 401,
                  error_body("PGRST301",
                             "JWSError (CompactDecodeError " + caller.error_message + ")", "", ""));
        return true;
    }
    return false;
}

// An absent header reads as an empty string and so contains none of the needles; the match is
// case-sensitive.
bool header_has(const httplib::Request& req, const char* name, const char* needle) {
    return req.get_header_value(name).find(needle) != std::string::npos;
}

// The library keeps parameters in a multimap, so repeated names survive: age=gt.1&age=lt.9 arrives
// as two pairs and becomes two filters.
std::vector<std::pair<std::string, std::string>> query_params(const httplib::Request& req) {
    return {req.params.begin(), req.params.end()};
}

// The size is compared before parsing, so an oversized body costs no parse. Each failure is thrown
// as a RestError for guarded to send.
Json parse_body(const httplib::Request& req, const Config& cfg) {
    if (req.body.size() > cfg.max_json_body) {
        throw RestError(413, "PGRST413", "Payload too large",
                        "The request body exceeds the limit of 1 MiB");
    }
    ParsedJson body = read_json(req.body);
    // Tested before the general failure so that the answer can name the depth limit; status and
    // code are the same for both.
    if (body.status == JsonRead::TooDeep) {
        throw RestError(400, "PGRST102", "Empty or invalid json",
                        "JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    if (body.status != JsonRead::Ok)
        throw RestError(400, "PGRST102", "Empty or invalid json");
    return std::move(body.value);
}

// Keys of a JSON object, or the union of keys of an array of objects.
std::vector<std::string> body_columns(const Json& body, const TableInfo& table) {
    // The vector keeps the order in which keys first appear, and the set drops repeats:
    // [{"a":1,"b":2},{"a":3,"c":4}] gives a, b, c.
    std::vector<std::string> keys;
    std::set<std::string> seen;
    auto take = [&](const Json& obj) {
        if (!obj.is_object())
            throw RestError(400, "PGRST102", "Empty or invalid json", "Expected a JSON object");
        for (const auto& item : obj.items()) {
            // Keys become column names in the SQL, so each must be a column the catalog knows
            // before it is taken.
            if (!table.has(item.key())) {
                throw RestError(400, "PGRST204",
                                "Could not find the '" + item.key() + "' column of '" + table.name +
                                    "' in the schema cache");
            }
            if (seen.insert(item.key()).second)
                keys.push_back(item.key());
        }
    };
    if (body.is_array()) {
        for (const auto& obj : body)
            take(obj);
    } else {
        take(body);
    }
    return keys;
}

// "Prefer: resolution=merge-duplicates" with "on_conflict": a row that meets
// an existing one on those columns updates it with the body's other columns
// (under the update policy, as PostgreSQL checks it); without the header the
// conflict is an error as for a plain insert.
std::string upsert_clause(const httplib::Request& req, const Query& q, const TableInfo& table,
                          const std::vector<std::string>& cols) {
    if (!header_has(req, "Prefer", "resolution=merge-duplicates"))
        return {};
    if (q.on_conflict.empty())
        throw RestError(400, "PGRST100", "Invalid on_conflict",
                        "An upsert names the columns of its unique key in on_conflict");
    std::string keys;
    for (const auto& c : q.on_conflict) {
        if (!table.has(c))
            throw RestError(400, "PGRST204",
                            "Could not find the '" + c + "' column of '" + table.name +
                                "' in the schema cache");
        keys += (keys.empty() ? "" : ", ") + quote_ident(c);
    }
    std::string sets;
    for (const auto& c : cols) {
        // The conflict columns are equal in both rows already, so they are left out of the update.
        if (std::find(q.on_conflict.begin(), q.on_conflict.end(), c) != q.on_conflict.end())
            continue;
        sets += (sets.empty() ? "" : ", ") + quote_ident(c) + " = excluded." + quote_ident(c);
    }
    // With on_conflict=id and the columns id and name, the clause sets name from excluded.name. If
    // the body holds just the conflict columns there is nothing to set; an existing row is then
    // left alone, and "returning" yields no row for it.
    return " on conflict (" + keys + ")" + (sets.empty() ? " do nothing" : " do update set " + sets);
}

void send_error(httplib::Response& res, const RestError& e) {
    send_json(res, e.status, error_body(e.code, e.message, e.details, e.hint));
}

// The caller learns the code and the primary message of what it did wrong;
// the database's details (key values of other rows, internal state) stay in
// the log, and a failure of the database itself is only named.
void send_pg_error(httplib::Response& res, const PgError& e, const Caller& caller) {
    // The role matters because a missing privilege is 401 for anon but 403 for a signed-in role.
    const int status = rest_status_for(e, caller.role == "anon");
    if (status >= 500) {
        std::cerr << "rest: database error " << e.sqlstate << ": " << e.message << "\n";
        send_json(res, status, error_body(e.sqlstate, "Database error", "", ""));
        return;
    }
    // rest_status_for gives 57014 a 400 of its own, which is why a timeout gets here and not into
    // the branch above.
    const std::string hint =
        e.sqlstate == "57014"
            ? "The request ran longer than its role's statement_timeout; ask for fewer rows"
            : e.hint;
    send_json(res, status, error_body(e.sqlstate, e.message, "", hint));
}

// Runs a request body under the caller, turning failures into responses.
template <typename F>
void guarded(const httplib::Request& req, httplib::Response& res, const Config& cfg, F&& run) {
    const Caller caller = resolve_caller(req, cfg);
    if (refuse_caller(caller, res))
        return;
    // PgException is a std::runtime_error, so its handler has to stand before the one for
    // std::exception; otherwise each database error would be answered as an internal one.
    try {
        run(caller);
    } catch (const RestError& e) {
        send_error(res, e);
    } catch (const PgException& e) {
        send_pg_error(res, e.error, caller);
    } catch (const std::exception& e) {
        std::cerr << "rest: internal error: " << e.what() << "\n";
        send_json(res, 500, error_body("XX000", "Internal server error", "", ""));
    }
}

// The answer, its row count and, for a single-object answer, its first row;
// each row is charged to the answer's size as it is added. A list answer is
// serialised once: taking its first row would read the whole array again.
std::string wrap(bool single) {
    // Both forms return three columns, so the reader can use fixed positions: 0 the list, 1 the
    // row count, 2 the first row. The coalesce is needed because json_agg over no rows is null,
    // not an empty array.
    return single ? "select coalesce(json_agg(_r), '[]')::text, count(*)::text, "
                    "(json_agg(_r) -> 0)::text from ("
                  : "select coalesce(json_agg(_r), '[]')::text, count(*)::text, "
                    "null::text from (";
}
// Closes the parenthesis that wrap opens, so the two must be used as a pair with one select
// between them. The condition is evaluated for a row before that row reaches json_agg.
const char* kWrapEnd = ") _r where brinka_api.take_answer_bytes(pg_column_size(_r.*))";

// Reads and writes end in the same wrapper: a GET puts its page select into it, the others put
// their write in a "with" clause and select from what it returned. The code after act_as can
// therefore treat both alike.
void handle_table(const httplib::Request& req, httplib::Response& res, const Config& cfg,
                  const std::string& method) {
    guarded(req, res, cfg, [&](const Caller& caller) {
        const std::string name = req.matches[1];
        const Query q = parse_query(query_params(req));
        const bool single = header_has(req, "Accept", kSingleType);
        // A read always sends its rows; a write sends them just when the client asks.
        const bool representation =
            method == "GET" || header_has(req, "Prefer", "return=representation");
        Json body;
        // Parsed before the transaction opens, so a malformed body is refused without one.
        if (method == "POST" || method == "PATCH")
            body = parse_body(req, cfg);

        // The catalog reads its facts over this thread's connection, so they fall inside this
        // transaction and ahead of act_as.
        Transaction tx;
        Catalog cat;
        const TableInfo& table = require_table(cat, name);
        Binder binder;
        int counter = 0;
        const std::string target = "public." + quote_ident(table.name);
        std::string sql = wrap(single);
        std::string output;
        // The rows matched in all, asked for with "Prefer: count=exact".
        std::string count_sql;
        Params count_params;
        if (method == "GET") {
            const std::string where = build_where(table, "_t", q.where, binder);
            if (header_has(req, "Prefer", "count=exact")) {
                count_sql = "select count(*)::text from " + target + " _t" + where;
                // Copied while the binder holds nothing but the filter values. The limit and
                // offset bound below do not occur in the count statement, and PostgreSQL refuses a
                // statement given more parameters than it uses.
                count_params = binder.params;
            }
            // The page's rows are chosen first and only they are embedded
            // into: rows an offset skips are never made (nor charged to the
            // answer's embedded rows).
            const std::string order = build_order(table, "_t", q.order);
            std::string page = "select _t.* from " + target + " _t" + where + order;
            // A hosted project caps every answer; clients must page.
            long long limit = q.limit;
            // A negative limit means none was asked for. With max_rows at 1000, no limit or
            // limit=5000 becomes 1000 and limit=20 stays; a max_rows of 0 leaves the request's own
            // limit as it is.
            if (cfg.max_rows > 0 && (limit < 0 || limit > cfg.max_rows))
                limit = cfg.max_rows;
            if (limit >= 0)
                page += " limit " + binder.add(std::to_string(limit));
            if (q.offset > 0)
                page += " offset " + binder.add(std::to_string(q.offset));
            // The order stands at both levels: inside it decides which rows make up the page,
            // outside it fixes their sequence in the answer, because SQL does not promise that a
            // subquery's order survives.
            output = "select " + build_select_list(cat, table, "_t", q.select, counter) +
                     " from (" + page + ") _t" + order;
            sql += output + kWrapEnd;
        } else {
            std::string write;
            if (method == "POST") {
                const auto cols = body_columns(body, table);
                // An insert cannot have an empty column list, so a body of {} needs the "default
                // values" form.
                if (cols.empty()) {
                    write = "insert into " + target + " default values returning *";
                } else {
                    std::string list;
                    for (const auto& c : cols)
                        list += (list.empty() ? "" : ", ") + quote_ident(c);
                    // A single object is wrapped in an array so that one statement serves both
                    // shapes. A key that one row lacks and another has is inserted as null:
                    // [{"a":1},{"b":2}] gives (1, null) and (null, 2).
                    const Json rows = body.is_array() ? body : Json::array({body});
                    write = "insert into " + target + " (" + list + ") select " + list +
                            " from jsonb_populate_recordset(null::" + target + ", " +
                            binder.add(rows.dump()) + "::jsonb)" +
                            upsert_clause(req, q, table, cols) + " returning *";
                }
            } else if (method == "PATCH") {
                // body_columns also accepts an array, but an update has one set of new values, so
                // arrays are refused here.
                if (!body.is_object())
                    throw RestError(400, "PGRST102", "Empty or invalid json",
                                    "Expected a JSON object");
                const auto cols = body_columns(body, table);
                if (cols.empty()) {
                    // An update needs something to set. This select has the table's columns and no
                    // rows, so the wrapper and the select list work unchanged.
                    write = "select * from " + target + " where false";
                } else {
                    std::string sets;
                    for (const auto& c : cols)
                        sets +=
                            (sets.empty() ? "" : ", ") + quote_ident(c) + " = _p." + quote_ident(c);
                    // The whole patch is one bound value, typed by PostgreSQL as the row _p. The
                    // set list names just the keys that were sent, so a column missing from the
                    // body keeps its value although _p holds null for it.
                    const std::string values = binder.add(body.dump());
                    write = "update " + target + " _t set " + sets +
                            " from jsonb_populate_record(null::" + target + ", " + values +
                            "::jsonb) _p" + build_where(table, "_t", q.where, binder) +
                            " returning _t.*";
                }
            } else { // DELETE
                // build_where returns an empty string when there are no filters, and the delete
                // then covers each row the database lets the caller delete.
                write = "delete from " + target + " _t" +
                        build_where(table, "_t", q.where, binder) + " returning _t.*";
            }
            // _w is aliased as _t, the alias the select list is built for, so a write can return
            // chosen columns and embeds like a read.
            const std::string list = build_select_list(cat, table, "_t", q.select, counter);
            sql = "with _w as (" + write + ") " + wrap(single) + "select " + list + " from _w _t" +
                  kWrapEnd;
        }

        // Placed after the catalog lookups and before the caller's statement; the main statement
        // and the count both follow it in the same transaction.
        act_as(caller);
        const PgResult r = pg_exec(sql, binder.params);
        const long long rows = std::stoll(r.get(0, 1));
        std::string total = "*";
        if (!count_sql.empty())
            total = pg_exec(count_sql, count_params).get(0, 0);
        // Checked before the commit: a write that hit no row or several, when one object was asked
        // for, is undone by the rollback.
        if (single && rows != 1) {
            throw RestError(406, "PGRST116",
                            "JSON object requested, multiple (or no) rows returned",
                            "The result contains " + std::to_string(rows) + " rows");
        }
        tx.commit();

        res.set_header("Content-Range", rows == 0 ? "*/" + total
                                                  : std::to_string(q.offset) + "-" +
                                                        std::to_string(q.offset + rows - 1) + "/" +
                                                        total);
        // A counted read that holds only part of the rows is partial content.
        const bool partial = total != "*" && std::stoll(total) > rows;
        const int ok_status = method == "POST" ? 201 : (partial ? 206 : 200);
        if (!representation) {
            res.status = method == "POST" ? 201 : 204;
            return;
        }
        if (single) {
            send_raw_json(res, ok_status, r.get(0, 2),
                          "application/vnd.pgrst.object+json; charset=utf-8");
        } else {
            send_raw_json(res, ok_status, r.get(0, 0));
        }
    });
}

// names and types run in parallel over the input arguments, so names[k] is cast to types[k]. The
// first "required" of them have no default, since PostgreSQL allows defaults just at the end of
// the list.
struct FunctionInfo {
    std::vector<std::string> names, types;
    int required = 0;
    bool returns_set = false, returns_void = false, returns_row = false;
};

// Returns one entry per overload of the name in the public schema, and an empty vector when there
// is none.
std::vector<FunctionInfo> load_functions(const std::string& name) {
    const PgResult r = pg_exec(
        "select coalesce(array_to_json(p.proargnames)::text, '[]'), "
        "coalesce(array_to_json(p.proargmodes)::text, 'null'), p.pronargs, p.pronargdefaults, "
        "p.proretset, p.prorettype = 'pg_catalog.void'::pg_catalog.regtype, "
        "(t.typtype = 'c' or p.prorettype = 'pg_catalog.record'::pg_catalog.regtype), "
        "coalesce((select json_agg(pg_catalog.format_type(x, null) order by o) "
        "          from unnest(p.proargtypes) with ordinality u(x, o))::text, '[]') "
        "from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace "
        "join pg_catalog.pg_type t on t.oid = p.prorettype "
        "where n.nspname = 'public' and p.proname = $1 and p.prokind = 'f'",
        {name});
    std::vector<FunctionInfo> out;
    for (int i = 0; i < r.rows(); ++i) {
        FunctionInfo f;
        const Json all_names = Json::parse(r.get(i, 0));
        const Json modes = Json::parse(r.get(i, 1));
        for (std::size_t k = 0; k < all_names.size(); ++k) {
            // The catalog leaves the modes null when all arguments are plain inputs. Otherwise i,
            // b and v mark arguments the caller passes, and output columns are skipped: the names
            // [a, b] with the modes [i, o] leave just a.
            const std::string mode = modes.is_array() ? modes[k].get<std::string>() : "i";
            if (mode == "i" || mode == "b" || mode == "v")
                f.names.push_back(all_names[k].get<std::string>());
        }
        const int nargs = std::stoi(r.get(i, 2));
        // Three arguments of which one has a default make two required.
        f.required = nargs - std::stoi(r.get(i, 3));
        f.returns_set = r.get(i, 4) == "t";
        f.returns_void = r.get(i, 5) == "t";
        f.returns_row = r.get(i, 6) == "t";
        for (const auto& t : Json::parse(r.get(i, 7)))
            f.types.push_back(t.get<std::string>());
        // A function without arguments passes this test, as it has no names and a count of 0.
        if (static_cast<int>(f.names.size()) != nargs)
            continue; // unnamed arguments: not callable by name
        out.push_back(std::move(f));
    }
    return out;
}

void handle_rpc(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, [&](const Caller& caller) {
        const std::string name = req.matches[1];
        // A call without a body is a call without arguments.
        Json args = req.body.empty() ? Json::object() : parse_body(req, cfg);
        if (!args.is_object())
            throw RestError(400, "PGRST102", "Empty or invalid json", "Expected a JSON object");

        Transaction tx;
        const FunctionInfo* chosen = nullptr;
        // chosen points into this vector, so the vector has to live until the answer is sent.
        const auto functions = load_functions(name);
        for (const auto& f : functions) {
            // An overload fits when each key sent is one of its arguments and each required
            // argument was sent. For f(a, b default 1), {a} and {a, b} fit while {b} and {a, c} do
            // not; the first fit is taken.
            bool fits = true;
            for (const auto& item : args.items()) {
                if (std::find(f.names.begin(), f.names.end(), item.key()) == f.names.end())
                    fits = false;
            }
            for (int k = 0; k < f.required; ++k) {
                if (!args.contains(f.names[k]))
                    fits = false;
            }
            if (fits) {
                chosen = &f;
                break;
            }
        }
        if (!chosen) {
            std::string keys;
            for (const auto& item : args.items())
                keys += (keys.empty() ? "" : ", ") + item.key();
            throw RestError(
                404, "PGRST202",
                "Could not find the function public." + name + "(" + keys + ") in the schema cache",
                "Searched for the function public." + name + " with parameters " + keys +
                    " or with a single unnamed json/jsonb parameter, but no matches were found in "
                    "the schema cache.");
        }
        Binder binder;
        std::string call = "public." + quote_ident(name) + "(";
        bool first = true;
        for (std::size_t k = 0; k < chosen->names.size(); ++k) {
            const auto& arg = chosen->names[k];
            // Left out of the call so that PostgreSQL applies the default; the match above made
            // sure it has one.
            if (!args.contains(arg))
                continue;
            const Json& v = args[arg];
            // JSON null stays an empty optional, which is SQL null. A string is passed without its
            // JSON quotes, and other values as their JSON text, such as 5 or {"x":1}.
            Param value;
            if (v.is_string())
                value = v.get<std::string>();
            else if (!v.is_null())
                value = v.dump();
            // Arguments go by name, so gaps left by defaults do no harm. The cast's type is text
            // from the catalog, not from the request, while the value itself is bound.
            call += (first ? "" : ", ") + quote_ident(arg) + " => (" + binder.add(value) +
                    ")::" + chosen->types[k];
            first = false;
        }
        call += ")";
        std::string sql;
        // The set test has to come before the row test, because a function returning a set of rows
        // has both flags and needs its rows gathered into an array.
        if (chosen->returns_void)
            sql = "select " + call;
        else if (chosen->returns_set)
            sql = "select coalesce(json_agg(_r), '[]')::text from " + call + " _r";
        else if (chosen->returns_row)
            sql = "select to_json(_r)::text from " + call + " _r";
        else
            sql = "select to_json(" + call + ")::text";

        act_as(caller);
        const PgResult r = pg_exec(sql, binder.params);
        // Committed before the response is filled in, so that an exception from the commit is
        // still answered as an error.
        tx.commit();
        if (chosen->returns_void) {
            res.status = 204;
            return;
        }
        // No row and an SQL null both become the JSON text null, so the body is never empty.
        send_raw_json(res, 200, r.rows() > 0 && !r.is_null(0, 0) ? r.get(0, 0) : "null");
    });
}

} // namespace

// Exact codes are tested before classes, and that order carries meaning: 57014 and 25006 would
// otherwise fall into the classes 57 and 25 and become 500. PT413 becomes 413. What matches
// nothing, such as 22P02 for malformed input, counts as the caller's mistake and gives 400.
int rest_status_for(const PgError& e, bool anon) {
    const std::string& code = e.sqlstate;
    // PTnnn: a limit of the API's own, with its HTTP status (as PostgREST does).
    if (code.size() == 5 && code.rfind("PT", 0) == 0 &&
        code.find_first_not_of("0123456789", 2) == std::string::npos)
        return std::stoi(code.substr(2));
    // The role's statement_timeout: the request asked for more work than it may.
    if (code == "57014")
        return 400;
    if (code == "42501")
        return anon ? 401 : 403;
    if (code == "23503" || code == "23505")
        return 409;
    if (code == "25006")
        return 405;
    if (code == "42883" || code == "42P01")
        return 404;
    // Lost connections and exhausted resources may pass, so they are told apart from other server
    // failures.
    if (starts_with_class(code, {"08", "53"}))
        return 503;
    if (starts_with_class(
            code, {"25", "2D", "38", "39", "3B", "40", "54", "55", "57", "58", "F0", "HV", "XX"})) {
        return 500;
    }
    return 400;
}

// The handlers keep a reference to cfg, so it must outlive the server. A name in a route cannot
// contain a slash and the whole path must match, so /rest/v1/rpc/f never reaches the table route.
void register_rest_routes(httplib::Server& server, const Config& cfg) {
    server.Post(
        R"(/rest/v1/rpc/([^/]+))",
        [&cfg](const httplib::Request& req, httplib::Response& res) { handle_rpc(req, res, cfg); });
    const char* table_route = R"(/rest/v1/([^/]+))";
    server.Get(table_route, [&cfg](const httplib::Request& req, httplib::Response& res) {
        handle_table(req, res, cfg, "GET");
    });
    server.Post(table_route, [&cfg](const httplib::Request& req, httplib::Response& res) {
        handle_table(req, res, cfg, "POST");
    });
    server.Patch(table_route, [&cfg](const httplib::Request& req, httplib::Response& res) {
        handle_table(req, res, cfg, "PATCH");
    });
    server.Delete(table_route, [&cfg](const httplib::Request& req, httplib::Response& res) {
        handle_table(req, res, cfg, "DELETE");
    });
}

} // namespace brinka
