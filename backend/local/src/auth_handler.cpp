/*
 * Answers the account routes under /auth/v1: sign-up, sign-in, token refresh, reading and changing
 * the user, logout and password recovery. Each of these runs inside guarded(), which checks the
 * API key and the body first and turns thrown AuthErrors and database failures into JSON replies;
 * routes that need a signed-in user then call user_claims(). Handlers that write do so in a
 * Transaction and send the success reply only after its commit. The counters for password guesses
 * and new accounts are function-local statics, shared by all requests of the process.
 */
#include "auth_handler.hpp"

#include <iostream>

#include "json_body.hpp"
#include "jwt.hpp"
#include "pg.hpp"
#include "rate_limit.hpp"
#include "sessions.hpp"

namespace brinka {
namespace {

// The two shapes use "code" differently: the newer body puts the text code there, the older one
// the HTTP status, with the text moved to "error_code". ISO dates sort as text, so a plain string
// comparison picks the shape; a request without the header yields "" and gets the older one.
void send_auth_error(const httplib::Request& req, httplib::Response& res, const AuthError& e) {
    res.set_header("X-Supabase-Api-Version", "2024-01-01");
    // Clients that announce the 2024-01-01 API get the newer body shape.
    if (req.get_header_value("X-Supabase-Api-Version") >= std::string("2024-01-01")) {
        send_json(res, e.status, Json{{"code", e.code}, {"message", e.message}});
    } else {
        send_json(res, e.status,
                  Json{{"code", e.status}, {"error_code", e.code}, {"msg", e.message}});
    }
}

// The cast to unsigned char is required: std::tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A shape check, not a full address grammar: one '@' with something on both sides. "a@b" passes
// (at = 1, and 2 < 3); "@b" fails on at > 0, "a@" on at + 1 < size, and "a@b@c" on the second
// search. The explicit length 11 keeps the NUL in the forbidden set, since a plain C string would
// end there.
bool valid_email(const std::string& email) {
    const auto at = email.find('@');
    return email.size() <= 255 && at != std::string::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string::npos &&
           email.find_first_of(std::string(" \t\r\n\"<>,;\0", 11)) == std::string::npos;
}

// A missing field and one of another type both become "", so callers have a single bad case to
// handle.
std::string text_field(const Json& body, const char* key) {
    return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : "";
}

// Hashes new passwords: bcrypt with cost 10.
const char* kHashPassword = "extensions.crypt($2, extensions.gen_salt('bf', 10))";

// The claims of a user's access token, or the error to send.
std::optional<Json> user_claims(const httplib::Request& req, httplib::Response& res,
                                const Config& cfg) {
    // An empty result means the error reply is already written, so the caller must return at once
    // without touching res.
    const std::string token = bearer_token(req);
    if (token.empty()) {
        send_auth_error(req, res,
                        {401, "no_authorization", "This endpoint requires a Bearer token"});
        return std::nullopt;
    }
    const JwtCheck check = jwt_verify(token, cfg.jwt_secret, unix_now());
    if (check.status != JwtStatus::Valid) {
        send_auth_error(
            req, res,
            {403, "bad_jwt", "invalid JWT: unable to parse or verify signature, " + check.message});
        return std::nullopt;
    }
    if (const std::string problem = user_token_problem(check.claims); !problem.empty()) {
        // rfind with position 0 is a starts-with test. The wording of user_token_problem thus
        // decides the code: a text that begins with "Session" is reported as session_not_found,
        // other texts as bad_jwt. Rewording those messages changes what clients receive.
        const bool ended = problem.rfind("Session", 0) == 0;
        send_auth_error(req, res, {403, ended ? "session_not_found" : "bad_jwt", problem});
        return std::nullopt;
    }
    return check.claims;
}

using AuthBody = std::function<void(const Json& body)>;

// Common frame: API key, body size and JSON, database failures.
void guarded(const httplib::Request& req, httplib::Response& res, const Config& cfg,
             bool needs_body, const AuthBody& run) {
    const Caller caller = resolve_caller(req, cfg);
    // Only a missing or bad API key stops the request here. Other caller errors pass through,
    // because the user token is judged later by user_claims, and sign-up or sign-in need none.
    if (caller.error == CallerError::NoApiKey || caller.error == CallerError::BadApiKey) {
        send_json(res, 401, Json{{"message", caller.error_message}});
        return;
    }
    if (req.body.size() > cfg.max_json_body) {
        send_auth_error(req, res, {413, "request_too_large", "Request body too large"});
        return;
    }
    // Handlers that need no body get this empty object, and whatever was sent is left unparsed.
    // Where a body is needed, an empty one counts as "{}", so the handler reports the missing
    // field itself instead of a JSON error. Valid JSON that is not an object, such as [1], is
    // refused, so handlers can look up keys directly.
    Json body = Json::object();
    if (needs_body) {
        ParsedJson parsed = read_json(req.body.empty() ? "{}" : req.body);
        if (parsed.status == JsonRead::TooDeep) {
            send_auth_error(req, res, {400, "bad_json", "Request body is nested too deeply"});
            return;
        }
        if (parsed.status != JsonRead::Ok || !parsed.value.is_object()) {
            send_auth_error(req, res, {400, "bad_json", "Could not parse request body as JSON"});
            return;
        }
        body = std::move(parsed.value);
    }
    // AuthError carries a reply meant for the client and is sent as it is. For the other two, the
    // detail goes to stderr and the client sees only a general 500. Handlers must therefore throw
    // before they write a success reply.
    try {
        run(body);
    } catch (const AuthError& e) {
        send_auth_error(req, res, e);
    } catch (const PgException& e) {
        std::cerr << "auth: database error " << e.error.sqlstate << ": " << e.error.message << "\n";
        send_auth_error(req, res, {500, "unexpected_failure", "Database error"});
    } catch (const std::exception& e) {
        std::cerr << "auth: internal error: " << e.what() << "\n";
        send_auth_error(req, res, {500, "unexpected_failure", "Internal server error"});
    }
}

// Shared by sign-up and password change. Lengths are in bytes, the unit of bcrypt's own limit: it
// ignores input past 72 bytes, so 72 is accepted and 73 refused rather than silently cut. A
// missing password arrives from sign-up as "" and gets the 400, not the "weak" 422.
void check_password(const std::string& password) {
    if (password.empty())
        throw AuthError{400, "validation_failed", "Signup requires a valid password"};
    if (password.size() < 6)
        throw AuthError{422, "weak_password", "Password should be at least 6 characters."};
    if (password.size() > 72)
        throw AuthError{422, "weak_password", "Password cannot be longer than 72 characters"};
    // The database sees text up to the first NUL: "secret\0anything" would
    // be stored as "secret".
    if (password.find('\0') != std::string::npos)
        throw AuthError{400, "validation_failed", "Password must not contain NUL characters"};
}

const AuthError kRateLimited{429, "over_request_rate_limit", "Request rate limit reached"};

// Password guesses (sign-ins, and the current password a change of
// credentials asks for), counted per account from one client, per account
// from clients it never signed in from, per client, and in all.
//
// A client an account signed up or signed in from is the account's own: only
// its own failures for that account hold it back. So a flood of failures
// from elsewhere (another address, or other accounts from a shared one, as
// behind a proxy or on loopback) never locks the owner out; a new client of
// the account waits at most a minute after the flood ends.
class PasswordGuesses {
public:
    // The pair and account counters have the same limit. Failures from one client therefore use up
    // both together, while failures spread over several clients can exhaust the account and leave
    // each pair with room. Own clients are remembered for 30 days.
    explicit PasswordGuesses(const Config& cfg)
        : pair_(cfg.sign_in_failures_per_address), account_(cfg.sign_in_failures_per_address),
          client_(cfg.sign_in_failures_per_client), overall_(cfg.sign_in_failures_overall),
          own_(std::chrono::hours(24 * 30)) {}

    // Throws the 429 when this client may not try this account now.
    void admit(const std::string& account, const std::string& client) {
        // A client address holds no newline, so the last one in the key separates the two parts
        // and different pairs cannot share a key.
        const std::string pair = account + '\n' + client;
        if (pair_.exhausted(pair))
            throw kRateLimited;
        // This must stay between the two limit checks. Before the pair check, an own client could
        // guess without limit; after the shared ones, failures from elsewhere would hold the owner
        // back.
        if (own_.contains(pair))
            return;
        if (account_.exhausted(account) || client_.exhausted(client) || overall_.exhausted(""))
            throw kRateLimited;
    }
    // Own clients are counted in all four as well, so their failures still weigh on new clients of
    // the account. The overall counter has one fixed key, "".
    void failed(const std::string& account, const std::string& client) {
        pair_.record(account + '\n' + client);
        account_.record(account);
        client_.record(client);
        overall_.record("");
    }
    void proven(const std::string& account, const std::string& client) {
        own_.remember(account + '\n' + client);
    }

private:
    RateLimiter pair_, account_, client_, overall_;
    RecentKeys own_;
};

// Built once from the cfg of the first call; later calls get the same object, whatever cfg they
// pass.
PasswordGuesses& password_guesses(const Config& cfg) {
    static PasswordGuesses guesses(cfg);
    return guesses;
}

// Accounts made per client address and in all.
struct SignUps {
    RateLimiter per_client, overall;
};

SignUps& sign_ups(const Config& cfg) {
    static SignUps limits{RateLimiter(cfg.sign_ups_per_client, std::chrono::hours(1)),
                          RateLimiter(cfg.sign_ups_overall, std::chrono::hours(1))};
    return limits;
}

// Creates the account and its first session in one transaction, so a failure in start_session
// leaves no account behind. The new user is signed in straight away.
void signup(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, true, [&](const Json& body) {
        const std::string email = lower(text_field(body, "email"));
        if (!valid_email(email))
            throw AuthError{400, "validation_failed",
                            "Unable to validate email address: invalid format"};
        check_password(text_field(body, "password"));
        // Checked after validation, so a malformed request uses up nothing, but recorded before
        // the insert, so an attempt on an address that is already registered counts too.
        auto& limits = sign_ups(cfg);
        if (limits.per_client.exhausted(req.remote_addr) || limits.overall.exhausted(""))
            throw kRateLimited;
        limits.per_client.record(req.remote_addr);
        limits.overall.record("");
        const Json data =
            body.contains("data") && body["data"].is_object() ? body["data"] : Json::object();
        Transaction tx;
        std::string id;
        try {
            // The address is confirmed at once through now(), which is what lets a later sign_in
            // pass its confirmation check.
            id = pg_exec("insert into auth.users (email, encrypted_password, email_confirmed_at, "
                         "raw_app_meta_data, "
                         "raw_user_meta_data) values ($1, " +
                             std::string(kHashPassword) +
                             ", now(), "
                             "'{\"provider\":\"email\",\"providers\":[\"email\"]}', $3::jsonb) "
                             "returning id::text",
                         {email, text_field(body, "password"), data.dump()})
                     .get(0, 0);
        } catch (const PgException& e) {
            // 23505 is PostgreSQL's unique violation. Letting the insert fail, instead of looking
            // the address up first, also covers two sign-ups for one address at the same time.
            if (e.error.sqlstate == "23505")
                throw AuthError{422, "user_already_exists", "User already registered"};
            throw;
        }
        const Json session = start_session(cfg, id);
        tx.commit();
        // Done only after the commit, so a client is not remembered for an account that was rolled
        // back.
        password_guesses(cfg).proven(email, req.remote_addr);
        send_json(res, 200, session);
    });
}

// Password checks take as long for an unknown address as for a known one:
// an unknown address is checked against a hash of the same cost.
const std::string& decoy_hash() {
    // Computed on the first call and kept. If the query throws, the static stays unset and the
    // next call tries again. The random password behind the hash is not kept.
    static const std::string hash =
        pg_exec("select extensions.crypt($1, extensions.gen_salt('bf', 10))", {random_hex(16)})
            .get(0, 0);
    return hash;
}

void sign_in(const httplib::Request& req, httplib::Response& res, const Config& cfg,
             const Json& body) {
    const std::string email = lower(text_field(body, "email"));
    const std::string password = text_field(body, "password");
    auto& guesses = password_guesses(cfg);
    const std::string& client = req.remote_addr;
    // Comes before the hashing, so a refused attempt costs no bcrypt run.
    guesses.admit(email, client);
    const std::string& decoy = decoy_hash();
    Transaction tx;
    // The one-row "_one" with a left join yields a row even for an unknown address. Then u.id is
    // null and coalesce puts the decoy in place of the hash: crypt still runs at full cost, and
    // "u.id is not null" forces the result to false. Columns: 0 the id, 1 confirmed, 2 password
    // matches.
    const PgResult r = pg_exec("select u.id::text, u.email_confirmed_at is not null, "
                               "extensions.crypt($2, coalesce(u.encrypted_password, $3)) = "
                               "coalesce(u.encrypted_password, $3) and u.id is not null "
                               "from (select 1) _one left join auth.users u on u.email = $1",
                               {email, password, decoy});
    // The database would read "secret\0x" as "secret" and report a match, hence the separate NUL
    // test. It stands after the query so that such input takes the same time. An unknown address
    // and a wrong password end in the same error.
    if (password.find('\0') != std::string::npos || r.get(0, 2) != "t") {
        guesses.failed(email, client);
        throw AuthError{400, "invalid_credentials", "Invalid login credentials"};
    }
    // Asked only once the password has matched, so others do not learn that an account is
    // unconfirmed. It counts neither as a failure nor as proof.
    if (r.get(0, 1) != "t")
        throw AuthError{400, "email_not_confirmed", "Email not confirmed"};
    const Json session = start_session(cfg, r.get(0, 0));
    tx.commit();
    guesses.proven(email, client);
    send_json(res, 200, session);
}

void token(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, true, [&](const Json& body) {
        // The grant type is a request parameter, not a field of the JSON body. The password branch
        // opens its own transaction inside sign_in; the refresh branch opens one here.
        const std::string grant = req.get_param_value("grant_type");
        if (grant == "password") {
            sign_in(req, res, cfg, body);
        } else if (grant == "refresh_token") {
            Transaction tx;
            Json session;
            try {
                session = refresh_session(cfg, text_field(body, "refresh_token"));
            } catch (const AuthError&) {
                tx.commit(); // a reused or stale token ends its session for good
                throw;
            }
            tx.commit();
            send_json(res, 200, session);
        } else {
            throw AuthError{400, "unsupported_grant_type", "unsupported_grant_type"};
        }
    });
}

void get_user(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, false, [&](const Json&) {
        const auto claims = user_claims(req, res, cfg);
        if (!claims)
            return;
        const Json user = load_user((*claims)["sub"].get<std::string>());
        // A token can outlive its account, so valid claims do not prove that the user still
        // exists.
        if (user.is_null())
            throw AuthError{403, "user_not_found", "User from sub claim in JWT does not exist"};
        send_json(res, 200, user);
    });
}

// A change of e-mail or password needs a sign-in of the last ten minutes or
// the current password, so a token lifted from a device cannot take the
// account over.
constexpr long long kRecentSignIn = 10 * 60;

// Returns normally when the proof holds and throws otherwise. The email passed in is the account's
// present one, not the requested one, so guesses here and in sign_in add up under the same key.
void require_recent_proof(const Config& cfg, const httplib::Request& req, const Json& claims,
                          const Json& body, const std::string& id, const std::string& email) {
    const std::string session = claims.value("session_id", "");
    // A token without a session_id gives "", which is no UUID, and the check falls through to the
    // current password. The limit is inclusive: a sign-in 600 seconds old still passes, one of 601
    // does not.
    if (is_uuid(session)) {
        const auto age = session_age(session, id);
        if (age && *age <= kRecentSignIn)
            return;
    }
    if (body.contains("current_password") && body["current_password"].is_string()) {
        // A guess of the current password is a sign-in attempt and counts as one.
        auto& guesses = password_guesses(cfg);
        guesses.admit(email, req.remote_addr);
        const std::string current = body["current_password"].get<std::string>();
        // A NUL skips the query and counts as a wrong guess. An account with no stored password
        // cannot match either, since comparing with null selects no row.
        if (current.find('\0') == std::string::npos &&
            pg_exec("select 1 from auth.users where id = $1::uuid and encrypted_password = "
                    "extensions.crypt($2, encrypted_password)",
                    {id, current})
                    .rows() == 1)
            return;
        guesses.failed(email, req.remote_addr);
        throw AuthError{400, "invalid_credentials", "Invalid login credentials"};
    }
    throw AuthError{401, "reauthentication_needed",
                    "Changing the email or password needs a recent sign-in or the current "
                    "password"};
}

// Everything is validated and proven before the first update, and all writes share one
// transaction, so a taken address also undoes the metadata change made before it.
void update_user(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, true, [&](const Json& body) {
        const auto claims = user_claims(req, res, cfg);
        if (!claims)
            return;
        const std::string id = (*claims)["sub"].get<std::string>();
        Transaction tx;
        const Json current = load_user(id);
        if (current.is_null())
            throw AuthError{403, "user_not_found", "User from sub claim in JWT does not exist"};
        std::optional<std::string> email, password;
        if (body.contains("email") && body["email"].is_string()) {
            email = lower(body["email"].get<std::string>());
            if (!valid_email(*email))
                throw AuthError{400, "validation_failed",
                                "Unable to validate email address: invalid format"};
            if (current.value("email", "") == *email)
                email.reset();
        }
        if (body.contains("password") && body["password"].is_string()) {
            password = body["password"].get<std::string>();
            check_password(*password);
        }
        if (email || password)
            require_recent_proof(cfg, req, *claims, body, id, current.value("email", ""));
        if (body.contains("data") && body["data"].is_object()) {
            // The jsonb || merges top-level keys only: {"a":1,"b":2} with {"b":3} gives
            // {"a":1,"b":3}. A nested object is replaced whole, and a key sent as null is stored
            // as null, not removed.
            pg_exec("update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, "
                    "updated_at = now() where id = $1::uuid",
                    {id, body["data"].dump()});
        }
        if (email) {
            try {
                pg_exec("update auth.users set email = $2, updated_at = now() where id = $1::uuid",
                        {id, *email});
            } catch (const PgException& e) {
                if (e.error.sqlstate == "23505") {
                    throw AuthError{422, "email_exists",
                                    "A user with this email address has already been registered"};
                }
                throw;
            }
        }
        if (password) {
            pg_exec(std::string("update auth.users set encrypted_password = ") + kHashPassword +
                        ", updated_at = now() where id = $1::uuid",
                    {id, *password});
        }
        // New credentials end every other sign-in of the account.
        if (email || password)
            end_sessions(id, "others", (*claims).value("session_id", ""));
        // Read again after the updates and before the commit, so the reply shows the new values.
        const Json user = load_user(id);
        tx.commit();
        send_json(res, 200, user);
    });
}

void logout(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, false, [&](const Json&) {
        const auto claims = user_claims(req, res, cfg);
        if (!claims)
            return;
        const std::string scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
        const std::string session = claims->value("session_id", "");
        const std::string user = (*claims)["sub"].get<std::string>();
        Transaction tx;
        // "local" needs a session to name; a token without a session_id falls back to "global" so
        // that the logout still ends something. Other scopes are handed on as given.
        end_sessions(user, scope == "local" && session.empty() ? "global" : scope, session);
        tx.commit();
        res.status = 204;
    });
}

void recover(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, true, [&](const Json& body) {
        const std::string email = lower(text_field(body, "email"));
        if (!valid_email(email))
            throw AuthError{400, "validation_failed",
                            "Unable to validate email address: invalid format"};
        // Known and unknown addresses get the same 200 with an empty object; only the log line
        // differs.
        const bool known = pg_exec("select 1 from auth.users where email = $1", {email}).rows() > 0;
        // The mail is not sent locally; neither the address nor a link is logged.
        std::cerr << "auth: password-reset mail "
                  << (known ? "would be sent" : "not sent (no account)") << "\n";
        send_json(res, 200, Json::object());
    });
}

} // namespace

// The handlers keep a reference to cfg, so it must outlive the server. httplib serves requests
// from several threads, so handlers can run at the same time and meet in the shared counters.
void register_auth_routes(httplib::Server& server, const Config& cfg) {
    server.Post("/auth/v1/signup",
                [&cfg](const httplib::Request& q, httplib::Response& r) { signup(q, r, cfg); });
    server.Post("/auth/v1/token",
                [&cfg](const httplib::Request& q, httplib::Response& r) { token(q, r, cfg); });
    server.Get("/auth/v1/user",
               [&cfg](const httplib::Request& q, httplib::Response& r) { get_user(q, r, cfg); });
    server.Put("/auth/v1/user",
               [&cfg](const httplib::Request& q, httplib::Response& r) { update_user(q, r, cfg); });
    server.Post("/auth/v1/logout",
                [&cfg](const httplib::Request& q, httplib::Response& r) { logout(q, r, cfg); });
    server.Post("/auth/v1/recover",
                [&cfg](const httplib::Request& q, httplib::Response& r) { recover(q, r, cfg); });
    // This route and the health one bypass guarded() and answer without an API key. The values
    // describe what signup does: it is open, and it confirms the address itself.
    server.Get("/auth/v1/settings", [](const httplib::Request&, httplib::Response& r) {
        send_json(r, 200,
                  Json{{"external", {{"email", true}}},
                       {"disable_signup", false},
                       {"mailer_autoconfirm", true}});
    });
    server.Get("/auth/v1/health", [](const httplib::Request&, httplib::Response& r) {
        send_json(r, 200, Json{{"name", "brinka-backend"}, {"description", "local auth"}});
    });
}

} // namespace brinka
