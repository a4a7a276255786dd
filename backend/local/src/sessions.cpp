/*
 * Creates, renews and ends sign-in sessions in Postgres, and builds the JSON reply that carries a
 * signed access token, a refresh token and the user object. Refresh tokens form a chain: a renewal
 * revokes the presented token and inserts a new row that names it as parent. Presenting a revoked
 * token either yields its live child, within a short grace period, or ends the session. Ending a
 * session stamps its row and revokes its remaining tokens, after which none of them can renew it.
 */
#include "sessions.hpp"

#include "jwt.hpp"
#include "pg.hpp"

namespace brinka {
namespace {

// The columns are read through the alias u, so a query using this text must name auth.users that
// way. The cast to text lets load_user parse the result.
const char* kUserJson =
    "json_build_object('id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email, "
    "'email_confirmed_at', u.email_confirmed_at, 'phone', '', 'confirmed_at', "
    "u.email_confirmed_at, "
    "'last_sign_in_at', u.last_sign_in_at, 'app_metadata', u.raw_app_meta_data, "
    "'user_metadata', u.raw_user_meta_data, 'identities', '[]'::json, 'created_at', u.created_at, "
    "'updated_at', u.updated_at, 'is_anonymous', false)::text";

const AuthError kTokenNotFound{400, "refresh_token_not_found",
                               "Invalid Refresh Token: Refresh Token Not Found"};

// A null parent marks the first token of a session. refresh_session passes the old token instead
// and later finds the replacement through that column.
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
    // One clock reading serves all the times: with a reading of 1000 and an expiry of 3600, both
    // the exp claim and expires_at are 4600.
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

void end_session(const std::string& session_id) {
    // coalesce keeps the first end time when a session is ended again.
    pg_exec("update auth.sessions set ended_at = coalesce(ended_at, now()) where id = $1::uuid",
            {session_id});
    // Tokens already revoked are left out, so their updated_at still tells when they were used.
    pg_exec("update auth.refresh_tokens set revoked = true, updated_at = now() where session_id = "
            "$1::uuid and not revoked",
            {session_id});
}

} // namespace

Json load_user(const std::string& id) {
    const PgResult r = pg_exec(
        std::string("select ") + kUserJson + " from auth.users u where u.id = $1::uuid", {id});
    if (r.rows() == 0)
        return nullptr;
    return Json::parse(r.get(0, 0));
}

Json start_session(const Config& cfg, const std::string& user_id) {
    // This comes before load_user, so the returned user object already shows the new sign-in time.
    pg_exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {user_id});
    const std::string session_id =
        pg_exec("insert into auth.sessions (id, user_id) values (gen_random_uuid(), $1::uuid) "
                "returning id::text",
                {user_id})
            .get(0, 0);
    const std::string refresh = new_refresh_token(user_id, session_id, std::nullopt);
    return session_json(cfg, load_user(user_id), session_id, refresh);
}

Json refresh_session(const Config& cfg, const std::string& refresh_token) {
    // The left join keeps the token row even when its session is gone; column 5 is then false. The
    // lock names t alone because Postgres refuses to lock the nullable side of an outer join.
    const PgResult r =
        pg_exec("select t.revoked, t.user_id::text, t.session_id::text, "
                "t.updated_at < now() - make_interval(days => 30), "
                "t.updated_at > now() - make_interval(secs => $2::int), "
                "s.id is not null and s.ended_at is null "
                "from auth.refresh_tokens t left join auth.sessions s on s.id = t.session_id "
                "where t.token = $1 for update of t",
                {refresh_token, std::to_string(cfg.refresh_reuse_grace)});
    if (r.rows() == 0 || r.get(0, 5) != "t")
        throw kTokenNotFound;
    const std::string user_id = r.get(0, 1), session_id = r.get(0, 2);
    const Json user = load_user(user_id);
    if (user.is_null())
        throw kTokenNotFound;
    if (r.get(0, 0) == "t") {
        // Two refreshes racing (two windows of one app) may both present the
        // same token for a few seconds: the later one gets the token its
        // sibling already received.
        if (r.get(0, 4) == "t") {
            // Revoking sets updated_at, so column 4 measures the time since the token was used.
            // With a grace of 10 seconds, a repeat after 4 seconds gets the child, unless that
            // child was revoked too: then no row matches and the session ends.
            const PgResult child = pg_exec("select token from auth.refresh_tokens where parent = "
                                           "$1 and not revoked order by id desc limit 1",
                                           {refresh_token});
            if (child.rows() > 0)
                return session_json(cfg, user, session_id, child.get(0, 0));
        }
        // Otherwise a used token came back: it may have been stolen, so the
        // whole session ends.
        end_session(session_id);
        throw AuthError{400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"};
    }
    // Tested after the revoked flag, so a used token is reported as used whatever its age.
    if (r.get(0, 3) == "t") {
        end_session(session_id);
        throw AuthError{400, "session_expired", "Invalid Refresh Token: Session Expired"};
    }
    pg_exec("update auth.refresh_tokens set revoked = true, updated_at = now() where token = $1",
            {refresh_token});
    return session_json(cfg, user, session_id,
                        new_refresh_token(user_id, session_id, refresh_token));
}

void end_sessions(const std::string& user_id, const std::string& scope,
                  const std::string& current_session) {
    // An empty current_session becomes null: "local" then matches no row, while "others" matches
    // each open session of the user. Any other scope takes the last condition, which holds for
    // every row and still mentions $2, so the same two parameters fit all three forms.
    const char* which = scope == "local"    ? "id = nullif($2, '')::uuid"
                        : scope == "others" ? "id is distinct from nullif($2, '')::uuid"
                                            : "$2 = $2";
    const PgResult r =
        pg_exec(std::string("select id::text from auth.sessions where user_id = $1::uuid and "
                            "ended_at is null and ") +
                    which,
                {user_id, current_session});
    for (int i = 0; i < r.rows(); ++i)
        end_session(r.get(i, 0));
}

std::optional<long long> session_age(const std::string& session_id, const std::string& user_id) {
    // Another user's session gives nothing, just like an ended one. The cast to bigint leaves
    // whole seconds for stoll to read.
    const PgResult r =
        pg_exec("select extract(epoch from now() - created_at)::bigint from auth.sessions "
                "where id = $1::uuid and user_id = $2::uuid and ended_at is null",
                {session_id, user_id});
    if (r.rows() == 0)
        return std::nullopt;
    return std::stoll(r.get(0, 0));
}

} // namespace brinka
