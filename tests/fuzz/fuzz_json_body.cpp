// Any bytes as a request body, a bearer token and a Host header: reading
// them never recurses without bound, and whatever was accepted can be
// copied and printed.
#include "json_body.hpp"
#include "jwt.hpp"
#include "request_limits.hpp"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const brinka::ParsedJson body = brinka::read_json(text);
    if (body.status == brinka::JsonRead::Ok) {
        const brinka::Json copy = body.value;
        if (copy.dump() != body.value.dump())
            std::abort();
    }
    static const std::string secret(32, 's');
    const brinka::JwtCheck check = brinka::jwt_verify(text, secret, 1700000000);
    if (check.status == brinka::JwtStatus::Valid)
        (void)check.claims.dump();
    static const brinka::Config cfg;
    (void)brinka::host_allowed(text, cfg);
    return 0;
}
