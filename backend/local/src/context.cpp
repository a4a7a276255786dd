/*
 * Decides who a request acts as and carries that decision into the database. resolve_caller reads
 * the apikey header first and the bearer token second, and stops at the first problem with an
 * error and a message set. Callers have to look at that error before anything else, because a
 * failed Caller still holds the default role anon. act_as then applies the role and claims inside
 * a transaction that is already open. The remaining functions build JSON answers, a date string
 * and signed API keys.
 */
#include "context.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "jwt.hpp"
#include "pg.hpp"
#include "sessions.hpp"

namespace brinka {

// Checks the shape only: 36 characters, dashes at positions 8, 13, 18 and 23, hex digits of either
// case elsewhere. Version and variant digits are not looked at.
bool is_uuid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters: isxdigit is undefined for a negative char, which a byte above 127 can
        // be.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string user_token_problem(const Json& claims) {
    // A missing aud becomes null, which matches neither the string nor the array form, so the
    // token is refused.
    const Json aud = claims.value("aud", Json());
    const bool audience_ok =
        aud == "authenticated" ||
        (aud.is_array() && std::find(aud.begin(), aud.end(), "authenticated") != aud.end());
    if (!audience_ok)
        return "token has invalid claims: token has invalid audience";
    const Json sub = claims.value("sub", Json());
    if (!sub.is_string() || !is_uuid(sub.get<std::string>()))
        return "invalid claim: missing sub claim";
    // A token without this claim passes on its audience and sub alone, with no session lookup.
    if (!claims.contains("session_id"))
        return "";
    const Json session = claims["session_id"];
    // The checks short-circuit, so session_age is asked only with two well-formed UUIDs, and for
    // the session together with its user.
    if (!session.is_string() || !is_uuid(session.get<std::string>()) ||
        !session_age(session.get<std::string>(), sub.get<std::string>()))
        return "Session from session_id claim in JWT does not exist";
    return "";
}

std::string bearer_token(const httplib::Request& req) {
    const std::string value = req.get_header_value("Authorization");
    // Only these two spellings count. "Bearer " with nothing after it has size 7 and yields an
    // empty token, the same as no header.
    if (value.size() > 7 &&
        (value.compare(0, 7, "Bearer ") == 0 || value.compare(0, 7, "bearer ") == 0)) {
        return value.substr(7);
    }
    return "";
}

Caller resolve_caller(const httplib::Request& req, const Config& cfg, bool require_apikey) {
    Caller caller;
    const std::string apikey = req.get_header_value("apikey");
    std::string key_role = "anon";
    // Without require_apikey a missing key goes on as anon, but a key that is present and wrong is
    // still refused below.
    if (apikey.empty()) {
        if (require_apikey) {
            caller.error = CallerError::NoApiKey;
            caller.error_message = "No API key found in request";
            return caller;
        }
    } else if (apikey == cfg.anon_key) {
        key_role = "anon";
    } else if (apikey == cfg.service_key) {
        key_role = "service_role";
    } else {
        caller.error = CallerError::BadApiKey;
        caller.error_message = "Invalid API key";
        return caller;
    }

    const std::string token = bearer_token(req);
    if (token.empty() || token == cfg.anon_key || token == cfg.service_key) {
        // A key sent as bearer outranks the one in apikey: the service key in apikey with the anon
        // key as bearer gives anon. With no bearer, the apikey's role stands.
        caller.role = token == cfg.service_key ? "service_role" : token.empty() ? key_role : "anon";
        caller.claims = Json{{"role", caller.role}};
        return caller;
    }
    const JwtCheck check = jwt_verify(token, cfg.jwt_secret, unix_now());
    if (check.status != JwtStatus::Valid) {
        caller.error =
            check.status == JwtStatus::Expired ? CallerError::ExpiredJwt : CallerError::BadJwt;
        caller.error_message = check.message;
        return caller;
    }
    const Json& claims = check.claims;
    // A role that is absent or not a string becomes "", which the next check refuses.
    const std::string role = claims.contains("role") && claims["role"].is_string()
                                 ? claims["role"].get<std::string>()
                                 : "";
    if (role != "anon" && role != "authenticated" && role != "service_role") {
        caller.error = CallerError::BadJwt;
        caller.error_message = "token has an unknown role";
        return caller;
    }
    // Audience and session rules apply to signed-in users only; the other two roles need just a
    // valid signature and time.
    if (role == "authenticated") {
        if (std::string problem = user_token_problem(claims); !problem.empty()) {
            caller.error = CallerError::BadJwt;
            caller.error_message = std::move(problem);
            return caller;
        }
    }
    caller.role = role;
    caller.claims = claims;
    caller.has_user_token = true;
    return caller;
}

// Both set_config with true and "set local" end with the transaction, so nothing carries over to
// the connection's next use. Stored settings are split at their first equals sign:
// "statement_timeout=8s" gives the name and "8s".
void act_as(const Caller& caller) {
    // The role's own limits (statement_timeout, work_mem: what the database
    // keeps for the role) hold for the request, as they do on a hosted
    // project; read while the connection is still the backend's own role.
    pg_exec("select set_config('request.jwt.claims', $1, true), "
            "(select count(set_config(split_part(c, '=', 1), substr(c, strpos(c, '=') + 1), true)) "
            " from pg_catalog.pg_db_role_setting s, unnest(s.setconfig) c "
            " where s.setrole = (select oid from pg_catalog.pg_roles where rolname = $2) "
            " and s.setdatabase in (0, (select oid from pg_catalog.pg_database "
            "                          where datname = current_database())) "
            " and split_part(c, '=', 1) in ('statement_timeout', 'work_mem', 'lock_timeout', "
            "                               'idle_in_transaction_session_timeout'))",
            {caller.claims.dump(), caller.role});
    // The role is one of three fixed names checked above, never request text.
    if (caller.role == "service_role") {
        pg_exec("set local role service_role");
    } else if (caller.role == "authenticated") {
        pg_exec("set local role authenticated");
    } else {
        pg_exec("set local role anon");
    }
}

std::string http_date_now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills a local struct, whereas gmtime shares one buffer between threads.
    gmtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

void send_raw_json(httplib::Response& res, int status, std::string body, const char* content_type) {
    res.status = status;
    res.set_content(std::move(body), content_type);
}

void send_json(httplib::Response& res, int status, const Json& body) {
    // Messages may quote request text (a column name, a filter) that is not
    // UTF-8: such bytes become U+FFFD rather than failing the answer.
    send_raw_json(res, status, body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// resolve_caller compares API keys as whole strings, so a different iat or exp here would make
// keys already given to clients fail.
std::string make_api_key(const std::string& role, const std::string& secret) {
    // Fixed times so the same secret always yields the same keys.
    return jwt_sign(
        Json{{"iss", "brinka-local"}, {"role", role}, {"iat", 1700000000}, {"exp", 4102444800}},
        secret);
}

} // namespace brinka
