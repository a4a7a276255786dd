// brinka-backend: serves the auth, REST and storage subset of a hosted
// Supabase project on loopback, over a local PostgreSQL.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include <httplib.h>
#include <netinet/tcp.h>
#include <sys/resource.h>

#include "auth_handler.hpp"
#include "context.hpp"
#include "guarded_server.hpp"
#include "pg.hpp"
#include "request_limits.hpp"
#include "rest_handler.hpp"
#include "storage_handler.hpp"

namespace {

using namespace brinka;

// The defaults quoted here are only text. parse_args leaves a Config field alone when its option
// is absent, so the value in force is the one Config starts with, and the two have to be changed
// together.
const char* kUsage = R"(Usage: brinka-backend [options]

Serves /auth/v1, /rest/v1 and /storage/v1 over a PostgreSQL database that
holds the local shims and the Brinka migrations.

Options:
  --host ADDR             address to listen on (default 127.0.0.1)
  --port N                port to listen on (default 54321)
  --db CONNINFO           libpq connection string (default "dbname=brinka")
  --jwt-secret-file FILE  file holding the JWT signing secret
                          (or the environment variable BRINKA_JWT_SECRET)
  --jwt-expiry SECONDS    lifetime of access tokens (default 3600)
  --data-dir DIR          folder for stored objects (default ./storage-data)
  --max-rows N            rows in one REST answer at most, like a hosted
                          project (default 1000; 0: no cap)
  --public-host NAME      a host name clients may use besides the loopback
                          names (requests naming any other host are refused)
  --refresh-reuse-grace SECONDS
                          how long a just-rotated refresh token still yields
                          its successor (default 10; 0: never)
  --workers N             requests served at once (default 32)
  --sign-in-limit N       failed sign-ins a minute per e-mail address
                          (default 10)
  --client-sign-in-limit N
                          failed sign-ins a minute per client address
                          (default 30); an account's own clients (where it
                          signed up or in before) are not held by it
  --total-sign-in-limit N failed sign-ins a minute in all, beyond which only
                          an account's own clients may sign in (default 300)
  --sign-up-limit N       accounts made an hour per client address
                          (default 30)
  --total-sign-up-limit N accounts made an hour in all (default 300)
  --max-connections N     connections open at once (default 4096)
  --max-connections-per-address N
                          connections open at once from one client address
                          (default 256)
  --max-embedded-rows N   rows of embedded resources in one REST answer
                          (default 5000)
  --max-answer-bytes N    size of one REST answer (default 16777216)
  --print-keys            print the anon and service-role keys derived from
                          the secret as shell assignments, then exit
  --help                  show this text

The anon key and the service-role key are HS256 JWTs with the role "anon" and
"service_role", derived from the secret, so the same secret gives the same keys.
)";

// Trailing newlines, carriage returns and spaces are cut, so a file holding "abc \r\n" gives "abc"
// and a final newline left by an editor does not change the signatures. Leading blanks stay. A
// file that cannot be opened gives an empty string, as an empty file does, and parse_args rejects
// both alike.
std::string read_secret(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return "";
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Set by the pre-routing handler and read by the logger. Each thread has its own, so workers
// serving requests side by side do not overwrite each other's start.
thread_local std::chrono::steady_clock::time_point t_started;
// Held while a log line is written, because the line goes to stderr in several pieces that could
// otherwise mix with another worker's.
std::mutex g_log_mutex;

// Reads the options from left to right, a repeated one replacing the earlier value, and checks
// ranges only after the loop, so the checks see the final values and the untouched defaults too.
// Bad input is reported by throwing, also from std::stoi and std::stoll; main turns the exception
// into a message and exit code 2.
bool parse_args(int argc, char** argv, Config& cfg, bool& print_keys) {
    std::string secret_file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it. With "--port 8080", i goes from
        // "--port" to "8080", and the loop's own step then reaches the next option instead of
        // reading the value as one.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        // Exits from inside the loop, before the secret is looked for, so the help can be shown
        // without one.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--host")
            cfg.host = next();
        else if (arg == "--port")
            cfg.port = std::stoi(next());
        else if (arg == "--db")
            cfg.db = next();
        else if (arg == "--jwt-secret-file")
            secret_file = next();
        else if (arg == "--jwt-expiry")
            cfg.jwt_expiry = std::stoll(next());
        else if (arg == "--data-dir")
            cfg.data_dir = next();
        else if (arg == "--max-rows")
            cfg.max_rows = std::stoll(next());
        else if (arg == "--public-host")
            cfg.public_host = next();
        else if (arg == "--refresh-reuse-grace")
            cfg.refresh_reuse_grace = std::stoi(next());
        else if (arg == "--workers")
            cfg.workers = std::stoi(next());
        else if (arg == "--sign-in-limit")
            cfg.sign_in_failures_per_address = std::stoi(next());
        else if (arg == "--client-sign-in-limit")
            cfg.sign_in_failures_per_client = std::stoi(next());
        else if (arg == "--total-sign-in-limit")
            cfg.sign_in_failures_overall = std::stoi(next());
        else if (arg == "--sign-up-limit")
            cfg.sign_ups_per_client = std::stoi(next());
        else if (arg == "--total-sign-up-limit")
            cfg.sign_ups_overall = std::stoi(next());
        else if (arg == "--max-connections")
            cfg.max_connections = std::stoi(next());
        else if (arg == "--max-connections-per-address")
            cfg.max_connections_per_address = std::stoi(next());
        else if (arg == "--max-embedded-rows")
            cfg.max_embedded_rows = std::stoll(next());
        else if (arg == "--max-answer-bytes")
            cfg.max_answer_bytes = std::stoll(next());
        else if (arg == "--print-keys")
            print_keys = true;
        else
            throw std::invalid_argument("unknown option " + arg);
    }
    // A named file wins over the environment variable, which is read only when no file was given.
    // A file that yields nothing is an error and does not fall back to the variable.
    if (!secret_file.empty()) {
        cfg.jwt_secret = read_secret(secret_file);
        if (cfg.jwt_secret.empty())
            throw std::invalid_argument("cannot read a secret from " + secret_file);
    } else if (const char* env = std::getenv("BRINKA_JWT_SECRET")) {
        cfg.jwt_secret = env;
    }
    // Holds for either source and counts bytes, for a file after its trailing blanks were cut.
    if (cfg.jwt_secret.size() < 32) {
        throw std::invalid_argument("a JWT secret of at least 32 characters is required "
                                    "(--jwt-secret-file or BRINKA_JWT_SECRET)");
    }
    if (cfg.port <= 0 || cfg.port > 65535)
        throw std::invalid_argument("--port out of range");
    // Zero passes here and for the reuse grace because the usage text gives it a meaning there: no
    // row cap, and no successor for a rotated token. The limits further down must be at least 1.
    if (cfg.max_rows < 0)
        throw std::invalid_argument("--max-rows must not be negative");
    if (cfg.refresh_reuse_grace < 0)
        throw std::invalid_argument("--refresh-reuse-grace must not be negative");
    if (cfg.workers < 1 || cfg.workers > 256)
        throw std::invalid_argument("--workers must be between 1 and 256");
    if (cfg.sign_in_failures_per_address < 1 || cfg.sign_in_failures_per_client < 1 ||
        cfg.sign_in_failures_overall < 1)
        throw std::invalid_argument("sign-in limits must be positive");
    if (cfg.sign_ups_per_client < 1 || cfg.sign_ups_overall < 1)
        throw std::invalid_argument("sign-up limits must be positive");
    if (cfg.max_connections < 1 || cfg.max_connections_per_address < 1)
        throw std::invalid_argument("connection limits must be positive");
    if (cfg.max_embedded_rows < 1 || cfg.max_answer_bytes < 1024)
        throw std::invalid_argument("--max-embedded-rows must be positive and "
                                    "--max-answer-bytes at least 1024");
    if (cfg.jwt_expiry <= 0)
        throw std::invalid_argument("--jwt-expiry must be positive");
    return true;
}

// Request text as it may appear in the log: control bytes, backslashes and
// bytes outside ASCII escaped, so a decoded "%0a" cannot start a line.
std::string loggable(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Only the first 2048 bytes are logged; an escaped byte takes four characters, so the result
    // is at most 8192 long. The unsigned type matters: as a negative char, a byte from 0x80 up
    // would give a wrong index in the shift below.
    for (const unsigned char c : text.substr(0, 2048)) {
        // The backslash is escaped as well, so that a path holding the literal characters "\x0a"
        // cannot be confused with an escaped newline.
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            out += "\\x";
            // High half first, then low: a newline, 0x0A, gives hex[0] and hex[10], written as
            // "\x0a".
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Statuses without a case share two texts: 502 becomes "Internal Server Error" and 401 becomes
// "Bad Request". A status that needs its own wording in the error bodies must get a case here.
std::string status_text(int status) {
    switch (status) {
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 421:
        return "Misdirected Request";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    case 501:
        return "Not Implemented";
    default:
        return status >= 500 ? "Internal Server Error" : "Bad Request";
    }
}

// Writes an error body in the shape of the API the path belongs to, chosen by prefix; a path
// outside storage and REST gets the auth shape. The status is taken from res, so callers must set
// it before the call.
void send_default_error(const httplib::Request& req, httplib::Response& res) {
    const bool too_large = res.status == 413;
    if (req.path.rfind("/storage/", 0) == 0) {
        if (too_large)
            send_storage_error(res, "413", "Payload too large",
                               "The object exceeded the maximum allowed size");
        else
            send_storage_error(res, std::to_string(res.status), "Error", status_text(res.status));
        // Set again after send_storage_error, so that 413 goes out whatever status the helper left
        // in res.
        if (too_large)
            res.status = 413;
    } else if (req.path.rfind("/rest/", 0) == 0) {
        Json body{
            {"code", too_large ? "PGRST413" : "PGRST000"}, {"details", nullptr}, {"hint", nullptr}};
        body["message"] = status_text(res.status);
        send_json(res, res.status, body);
    } else {
        Json body{{"code", res.status}};
        body["error_code"] = too_large ? "request_too_large" : "not_found";
        body["msg"] = status_text(res.status);
        send_json(res, res.status, body);
    }
}

} // namespace

// Returns 2 for bad arguments, 1 when the database or the port cannot be had, and 0 after printing
// keys or an orderly stop. The handlers below hold cfg by reference; this works because cfg is
// declared before the server and so outlives it.
int main(int argc, char** argv) {
    Config cfg;
    bool print_keys = false;
    try {
        parse_args(argc, argv, cfg, print_keys);
    } catch (const std::exception& e) {
        std::cerr << "brinka-backend: " << e.what() << "\nTry --help.\n";
        return 2;
    }
    // Both keys need nothing but the secret, so --print-keys can finish before the database is
    // contacted.
    cfg.anon_key = make_api_key("anon", cfg.jwt_secret);
    cfg.service_key = make_api_key("service_role", cfg.jwt_secret);
    if (print_keys) {
        std::cout << "ANON_KEY=" << cfg.anon_key << "\nSERVICE_ROLE_KEY=" << cfg.service_key
                  << "\n";
        return 0;
    }
    // Must come before the first pg_exec: the settings are applied when a connection opens, and
    // one already open would not get them.
    pg_configure(cfg.db, {{"brinka.max_embedded_rows", std::to_string(cfg.max_embedded_rows)},
                          {"brinka.max_answer_bytes", std::to_string(cfg.max_answer_bytes)}});
    try {
        // Tries the database at startup, so a wrong connection string ends the program here and
        // not in the first request. The detail is printed because that is where pg.cpp puts
        // libpq's own explanation; the message is a fixed sentence.
        pg_exec("select 1");
    } catch (const PgException& e) {
        std::cerr << "brinka-backend: cannot reach the database: " << e.error.detail << "\n";
        return 1;
    }

    // Writing to a socket whose client has gone would otherwise end the whole process; with the
    // signal ignored, only that write fails.
    std::signal(SIGPIPE, SIG_IGN);
    // Every open connection is a file descriptor: allow as many as the system does.
    if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // Raises the soft limit to the hard one, which needs no privilege. If the call fails, the
        // server goes on with the old limit.
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // Only the three limits with command-line options are set; the timeouts and sizes keep the
    // defaults of ConnectionLimits.
    ConnectionLimits limits;
    limits.workers = cfg.workers;
    limits.max_connections = cfg.max_connections;
    limits.max_connections_per_address = cfg.max_connections_per_address;
    // The values follow the field order of HeadVerdict: budget, then refusal. Only the fact of a
    // refusal is passed on here; the pre-routing handler calls admit_request again to get the
    // status and write the answer.
    GuardedServer server{limits, [&cfg](const httplib::Request& head) {
                             return HeadVerdict{body_budget(head.path, cfg),
                                                admit_request(head, cfg) != 0};
                         }};
    // httplib knows a single cap for all paths, so it gets the storage budget; the budget for each
    // path comes from the head check above.
    server.set_payload_max_length(body_budget("/storage/", cfg));
    // A request refused by its head is answered before its body is asked for.
    server.set_expect_100_continue_handler(
        [&cfg](const httplib::Request& req, httplib::Response& res) {
            // Returning 100 tells the client to go on and send its body. A refusal is sent as the
            // final answer from res, which is why its status is set as well as returned.
            if (const int refused = admit_request(req, cfg)) {
                close_after_answer();
                res.status = refused;
                return refused;
            }
            return 100;
        });
    // Small JSON answers must not wait for delayed acknowledgements; accepted
    // sockets inherit these options from the listening one.
    server.set_socket_options([](int sock) {
        // httplib runs this callback in place of its own default options, so address reuse has to
        // be requested here. Without it, a restart could fail to bind while old connections linger
        // in the system.
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });

    // Runs before a route is chosen. Handled ends the request with what is in res, and Unhandled
    // lets it go on to the routes. The clock starts first, so refused requests are timed too.
    server.set_pre_routing_handler([&cfg](const httplib::Request& req, httplib::Response& res) {
        t_started = std::chrono::steady_clock::now();
        if (const int refused = admit_request(req, cfg)) {
            // The body stays unread, so the connection cannot carry another request.
            close_after_answer();
            res.status = refused;
            res.set_header("Date", http_date_now());
            send_default_error(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Date", http_date_now());
    });
    // httplib calls this for answers with a status of 400 or more, including those a route has
    // already given a body. Such a body is kept, and an empty one is filled in the shape of the
    // path's API.
    const httplib::Server::HandlerWithResponse on_error = [](const httplib::Request& req,
                                                             httplib::Response& res) {
        // set_header adds a header and does not replace one, so a Date set earlier, as by the
        // pre-routing handler, would otherwise appear twice.
        if (!res.has_header("Date"))
            res.set_header("Date", http_date_now());
        // A refusal by the connection loop comes first: its status replaces the one in res, and
        // the body is written anew to match, even if there was one.
        if (const int refused = request_refusal())
            res.status = refused;
        else if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        send_default_error(req, res);
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(on_error);
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            // The exception is not examined, so its text, which may quote the database, does not
            // reach the client.
            res.status = 500;
            send_json(res, 500, Json{{"message", "Internal server error"}});
        });
    // One line per request; the query string and headers (tokens, keys) stay out.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Counted in microseconds and divided by 1000.0 to keep the fraction: 1234 microseconds
        // are logged as 1.234ms.
        const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - t_started)
                            .count() /
                        1000.0;
        const std::string line =
            loggable(req.method) + " " + loggable(req.path) + " " + std::to_string(res.status);
        std::lock_guard lock(g_log_mutex);
        std::cerr << line << " " << ms << "ms\n";
    });

    // Routes and handlers must be in place before listening starts, because workers look them up
    // without a lock.
    register_auth_routes(server, cfg);
    register_rest_routes(server, cfg);
    register_storage_routes(server, cfg);

    // Binding is separate from listening, so a port already in use is reported before the line
    // that says the server is listening.
    if (!server.bind_to_port(cfg.host, cfg.port)) {
        std::cerr << "brinka-backend: cannot listen on " << cfg.host << ":" << cfg.port << "\n";
        return 1;
    }
    // A signal handler is a plain function pointer and its lambda cannot capture anything, so the
    // server is reached through this static pointer.
    static httplib::Server* running = &server;
    std::signal(SIGTERM, [](int) { running->stop(); });
    std::signal(SIGINT, [](int) { running->stop(); });
    std::cerr << "brinka-backend listening on http://" << cfg.host << ":" << cfg.port << std::endl;
    // Blocks until stop() is called, which keeps cfg and the server alive on main's stack for as
    // long as requests are served.
    server.listen_after_bind();
    return 0;
}
