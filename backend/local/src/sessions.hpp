// Sign-in sessions: their rows, their refresh tokens and the access tokens
// handed out for them.
#pragma once

#include <optional>
#include <string>

#include "context.hpp"

namespace brinka {

// An auth failure with the hosted service's status, code and message.
struct AuthError {
    int status;
    std::string code;
    std::string message;
};

// The user object the auth API returns, or null when there is none.
Json load_user(const std::string& id);

// A new session for a user who just proved who they are.
Json start_session(const Config& cfg, const std::string& user_id);

// The session behind a refresh token, with a rotated token (throws AuthError).
Json refresh_session(const Config& cfg, const std::string& refresh_token);

// Ends sessions: "local" the current one, "others" all but it, "global" all.
void end_sessions(const std::string& user_id, const std::string& scope,
                  const std::string& current_session);

// Seconds since the session's sign-in; nothing when it ended or is unknown.
std::optional<long long> session_age(const std::string& session_id, const std::string& user_id);

} // namespace brinka
