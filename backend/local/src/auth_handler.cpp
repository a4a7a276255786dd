#include "auth_handler.hpp"

#include <iostream>

#include "jwt.hpp"
#include "pg.hpp"

namespace brinka {
namespace {

struct AuthError {
    int status;
    std::string code;
    std::string message;
};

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

const char* kUserJson =
    "json_build_object('id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email, "
    "'email_confirmed_at', u.email_confirmed_at, 'phone', '', 'confirmed_at', "
    "u.email_confirmed_at, "
    "'last_sign_in_at', u.last_sign_in_at, 'app_metadata', u.raw_app_meta_data, "
    "'user_metadata', u.raw_user_meta_data, 'identities', '[]'::json, 'created_at', u.created_at, "
    "'updated_at', u.updated_at, 'is_anonymous', false)::text";

Json load_user(const std::string& id) {
    const PgResult r = pg_exec(
        std::string("select ") + kUserJson + " from auth.users u where u.id = $1::uuid", {id});
    if (r.rows() == 0)
        return nullptr;
    return Json::parse(r.get(0, 0));
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool valid_email(const std::string& email) {
    const auto at = email.find('@');
    return email.size() <= 255 && at != std::string::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string::npos &&
           email.find_first_of(" \t\r\n\"<>,;") == std::string::npos;
}

std::string text_field(const Json& body, const char* key) {
    return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : "";
}

// A new refresh token for a session, chained to its parent when rotating.
std::string new_refresh_token(const std::string& user_id, const std::string& session_id,
                              const Param& parent) {
    const std::string token = random_hex(16);
    pg_exec("insert into auth.refresh_tokens (token, user_id, session_id, parent) values ($1, "
            "$2::uuid, $3::uuid, $4)",
            {token, user_id, session_id, parent});
    return token;
}

Json session_json(const Config& cfg, const Json& user, const std::string& session_id,
                  const std::string& refresh_token) {
    const std::int64_t now = unix_now();
    const Json claims{{"aud", "authenticated"},
                      {"exp", now + cfg.jwt_expiry},
                      {"iat", now},
                      {"iss", "brinka-local/auth/v1"},
                      {"sub", user["id"]},
                      {"email", user["email"]},
                      {"phone", ""},
                      {"app_metadata", user["app_metadata"]},
                      {"user_metadata", user["user_metadata"]},
                      {"role", "authenticated"},
                      {"aal", "aal1"},
                      {"amr", Json::array({Json{{"method", "password"}, {"timestamp", now}}})},
                      {"session_id", session_id},
                      {"is_anonymous", false}};
    return Json{{"access_token", jwt_sign(claims, cfg.jwt_secret)},
                {"token_type", "bearer"},
                {"expires_in", cfg.jwt_expiry},
                {"expires_at", now + cfg.jwt_expiry},
                {"refresh_token", refresh_token},
                {"user", user}};
}

Json start_session(const Config& cfg, const std::string& user_id) {
    pg_exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {user_id});
    const std::string session_id = pg_exec("select gen_random_uuid()::text").get(0, 0);
    const std::string refresh = new_refresh_token(user_id, session_id, std::nullopt);
    return session_json(cfg, load_user(user_id), session_id, refresh);
}

// The claims of a user's access token, or the error to send.
std::optional<Json> user_claims(const httplib::Request& req, httplib::Response& res,
                                const Config& cfg) {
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
    if (!check.claims.contains("sub") || !check.claims["sub"].is_string()) {
        send_auth_error(req, res, {403, "bad_jwt", "invalid claim: missing sub claim"});
        return std::nullopt;
    }
    return check.claims;
}

bool session_alive(const Json& claims) {
    if (!claims.contains("session_id") || !claims["session_id"].is_string())
        return true;
    return pg_exec("select 1 from auth.refresh_tokens where session_id = $1::uuid and not revoked "
                   "limit 1",
                   {claims["session_id"].get<std::string>()})
               .rows() > 0;
}

using AuthBody = std::function<void(const Json& body)>;

// Common frame: API key, body size and JSON, database failures.
void guarded(const httplib::Request& req, httplib::Response& res, const Config& cfg,
             bool needs_body, const AuthBody& run) {
    const Caller caller = resolve_caller(req, cfg);
    if (caller.error == CallerError::NoApiKey || caller.error == CallerError::BadApiKey) {
        send_json(res, 401, Json{{"message", caller.error_message}});
        return;
    }
    if (req.body.size() > cfg.max_json_body) {
        send_auth_error(req, res, {413, "request_too_large", "Request body too large"});
        return;
    }
    Json body = Json::object();
    if (needs_body) {
        body = Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            send_auth_error(req, res, {400, "bad_json", "Could not parse request body as JSON"});
            return;
        }
    }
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

void check_password(const std::string& password) {
    if (password.empty())
        throw AuthError{400, "validation_failed", "Signup requires a valid password"};
    if (password.size() < 6)
        throw AuthError{422, "weak_password", "Password should be at least 6 characters."};
    if (password.size() > 72)
        throw AuthError{422, "weak_password", "Password cannot be longer than 72 characters"};
}

void signup(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, true, [&](const Json& body) {
        const std::string email = lower(text_field(body, "email"));
        if (!valid_email(email))
            throw AuthError{400, "validation_failed",
                            "Unable to validate email address: invalid format"};
        check_password(text_field(body, "password"));
        const Json data =
            body.contains("data") && body["data"].is_object() ? body["data"] : Json::object();
        Transaction tx;
        std::string id;
        try {
            id = pg_exec("insert into auth.users (email, encrypted_password, email_confirmed_at, "
                         "raw_app_meta_data, "
                         "raw_user_meta_data) values ($1, extensions.crypt($2, "
                         "extensions.gen_salt('bf')), now(), "
                         "'{\"provider\":\"email\",\"providers\":[\"email\"]}', $3::jsonb) "
                         "returning id::text",
                         {email, text_field(body, "password"), data.dump()})
                     .get(0, 0);
        } catch (const PgException& e) {
            if (e.error.sqlstate == "23505")
                throw AuthError{422, "user_already_exists", "User already registered"};
            throw;
        }
        const Json session = start_session(cfg, id);
        tx.commit();
        send_json(res, 200, session);
    });
}

void token(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, true, [&](const Json& body) {
        const std::string grant = req.get_param_value("grant_type");
        if (grant == "password") {
            const std::string email = lower(text_field(body, "email"));
            Transaction tx;
            const PgResult r =
                pg_exec("select id::text, email_confirmed_at is not null from auth.users "
                        "where email = $1 and encrypted_password = extensions.crypt($2, "
                        "encrypted_password)",
                        {email, text_field(body, "password")});
            if (r.rows() == 0)
                throw AuthError{400, "invalid_credentials", "Invalid login credentials"};
            if (r.get(0, 1) != "t")
                throw AuthError{400, "email_not_confirmed", "Email not confirmed"};
            const Json session = start_session(cfg, r.get(0, 0));
            tx.commit();
            send_json(res, 200, session);
        } else if (grant == "refresh_token") {
            const std::string old = text_field(body, "refresh_token");
            Transaction tx;
            const PgResult r =
                pg_exec("select revoked, user_id::text, session_id::text from auth.refresh_tokens "
                        "where token = $1 for update",
                        {old});
            if (r.rows() == 0) {
                throw AuthError{400, "refresh_token_not_found",
                                "Invalid Refresh Token: Refresh Token Not Found"};
            }
            const std::string user_id = r.get(0, 1), session_id = r.get(0, 2);
            if (r.get(0, 0) == "t") {
                // A reused token may have been stolen: end the whole session.
                pg_exec("update auth.refresh_tokens set revoked = true, updated_at = now() where "
                        "session_id = $1::uuid",
                        {session_id});
                tx.commit();
                throw AuthError{400, "refresh_token_already_used",
                                "Invalid Refresh Token: Already Used"};
            }
            pg_exec("update auth.refresh_tokens set revoked = true, updated_at = now() where token "
                    "= $1",
                    {old});
            const std::string fresh = new_refresh_token(user_id, session_id, old);
            const Json user = load_user(user_id);
            if (user.is_null())
                throw AuthError{400, "refresh_token_not_found",
                                "Invalid Refresh Token: Refresh Token Not Found"};
            tx.commit();
            send_json(res, 200, session_json(cfg, user, session_id, fresh));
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
        if (user.is_null())
            throw AuthError{403, "user_not_found", "User from sub claim in JWT does not exist"};
        if (!session_alive(*claims))
            throw AuthError{403, "session_not_found",
                            "Session from session_id claim in JWT does not exist"};
        send_json(res, 200, user);
    });
}

void update_user(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, true, [&](const Json& body) {
        const auto claims = user_claims(req, res, cfg);
        if (!claims)
            return;
        const std::string id = (*claims)["sub"].get<std::string>();
        Transaction tx;
        if (load_user(id).is_null())
            throw AuthError{403, "user_not_found", "User from sub claim in JWT does not exist"};
        if (body.contains("data") && body["data"].is_object()) {
            pg_exec("update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, "
                    "updated_at = now() "
                    "where id = $1::uuid",
                    {id, body["data"].dump()});
        }
        if (body.contains("email") && body["email"].is_string()) {
            const std::string email = lower(body["email"].get<std::string>());
            if (!valid_email(email))
                throw AuthError{400, "validation_failed",
                                "Unable to validate email address: invalid format"};
            try {
                pg_exec("update auth.users set email = $2, updated_at = now() where id = $1::uuid "
                        "and email is distinct from $2",
                        {id, email});
            } catch (const PgException& e) {
                if (e.error.sqlstate == "23505") {
                    throw AuthError{422, "email_exists",
                                    "A user with this email address has already been registered"};
                }
                throw;
            }
        }
        if (body.contains("password") && body["password"].is_string()) {
            check_password(body["password"].get<std::string>());
            pg_exec("update auth.users set encrypted_password = extensions.crypt($2, "
                    "extensions.gen_salt('bf')), "
                    "updated_at = now() where id = $1::uuid",
                    {id, body["password"].get<std::string>()});
        }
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
        const std::string user = (*claims)["sub"].get<std::string>();
        const std::string session = claims->value("session_id", "");
        if (scope == "local" && !session.empty()) {
            pg_exec("update auth.refresh_tokens set revoked = true, updated_at = now() where "
                    "session_id = $1::uuid",
                    {session});
        } else if (scope == "others") {
            pg_exec("update auth.refresh_tokens set revoked = true, updated_at = now() "
                    "where user_id = $1::uuid and session_id is distinct from nullif($2, '')::uuid",
                    {user, session});
        } else {
            pg_exec("update auth.refresh_tokens set revoked = true, updated_at = now() where "
                    "user_id = $1::uuid",
                    {user});
        }
        res.status = 204;
    });
}

void recover(const httplib::Request& req, httplib::Response& res, const Config& cfg) {
    guarded(req, res, cfg, true, [&](const Json& body) {
        const std::string email = lower(text_field(body, "email"));
        if (!valid_email(email))
            throw AuthError{400, "validation_failed",
                            "Unable to validate email address: invalid format"};
        const bool known = pg_exec("select 1 from auth.users where email = $1", {email}).rows() > 0;
        // The mail itself is not sent locally; its one-time link is never logged.
        std::cerr << "auth: password-reset mail "
                  << (known ? "would be sent to " : "not sent (no account) to ") << email << "\n";
        send_json(res, 200, Json::object());
    });
}

} // namespace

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
