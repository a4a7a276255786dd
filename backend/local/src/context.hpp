// What every handler shares: the configuration, the caller taken from the
// request's keys and token, and small response helpers.
#pragma once

#include <cstdint>
#include <string>

#include <httplib.h>

#include "json.hpp"

namespace brinka {

struct Config {
    std::string host = "127.0.0.1";
    int port = 54321;
    std::string db = "dbname=brinka";
    std::string jwt_secret;
    std::string anon_key;
    std::string service_key;
    std::string data_dir = "./storage-data";
    std::int64_t jwt_expiry = 3600;
    std::size_t max_json_body = 1024 * 1024;
    std::size_t max_object_size = 50 * 1024 * 1024;
    // Rows in one REST answer at most, like a hosted project's max-rows;
    // 0 means no cap.
    long long max_rows = 1000;
    // A name besides the loopback ones that clients may put in Host.
    std::string public_host;
    int workers = 32;
    // Seconds in which a just-rotated refresh token still yields its
    // successor (two refreshes racing); later reuse ends the session.
    int refresh_reuse_grace = 10;
    // Failed sign-ins a minute per e-mail address (from one client, and from
    // clients it never signed in from), per client address, and in all
    // (beyond which only clients an account signed in from before may try).
    int sign_in_failures_per_address = 10;
    int sign_in_failures_per_client = 30;
    int sign_in_failures_overall = 300;
    // Accounts made an hour per client address and in all.
    int sign_ups_per_client = 30;
    int sign_ups_overall = 300;
    // Connections open at once, in all and from one client address.
    int max_connections = 4096;
    int max_connections_per_address = 256;
    // Rows of embedded resources in one REST answer, and its size.
    long long max_embedded_rows = 5000;
    long long max_answer_bytes = 16 * 1024 * 1024;
};

enum class CallerError { None, NoApiKey, BadApiKey, BadJwt, ExpiredJwt };

// Who makes a request: the database role to act as and the JWT claims.
struct Caller {
    CallerError error = CallerError::None;
    std::string error_message;
    std::string role = "anon";
    Json claims = Json::object();
    bool has_user_token = false; // a Bearer that is neither API key
    [[nodiscard]] std::string user_id() const {
        return claims.contains("sub") && claims["sub"].is_string()
                   ? claims["sub"].get<std::string>()
                   : "";
    }
};

// require_apikey=false lets requests without an apikey through as anon
// (public object reads, as on a hosted project).
Caller resolve_caller(const httplib::Request& req, const Config& cfg, bool require_apikey = true);

// The token text of "Authorization: Bearer …", or empty.
std::string bearer_token(const httplib::Request& req);

// Why a verified user token no longer counts ("" when it does): a wrong
// audience, or a session that ended.
std::string user_token_problem(const Json& claims);

bool is_uuid(const std::string& text);

// Inside an open transaction: act as the caller's role with its claims set,
// so row-level security decides.
void act_as(const Caller& caller);

void send_json(httplib::Response& res, int status, const Json& body);
void send_raw_json(httplib::Response& res, int status, std::string body,
                   const char* content_type = "application/json; charset=utf-8");

std::string http_date_now();

// A JWT for an API key role (anon, service_role) that does not expire soon.
std::string make_api_key(const std::string& role, const std::string& secret);

} // namespace brinka
