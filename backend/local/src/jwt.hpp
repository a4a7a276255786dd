// HS256 JSON Web Tokens and random secrets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json.hpp"

namespace brinka {

std::string base64url_encode(std::string_view data);
std::optional<std::string> base64url_decode(std::string_view text);

// Random bytes from OpenSSL, rendered as lower-case hex.
std::string random_hex(std::size_t bytes);

std::string jwt_sign(const Json& claims, const std::string& secret);

enum class JwtStatus { Valid, Malformed, BadSignature, Expired };

struct JwtCheck {
    JwtStatus status = JwtStatus::Malformed;
    Json claims;
    std::string message; // the reason, worded like the hosted services' JWT library
};

JwtCheck jwt_verify(std::string_view token, const std::string& secret, std::int64_t now);

std::int64_t unix_now();

} // namespace brinka
