/*
 * Signs and checks HS256 tokens and supplies the base64url, random and clock helpers this needs.
 * jwt_sign joins the encoded header and claims with a dot and appends their HMAC; jwt_verify
 * recomputes that HMAC over the received text and only afterwards parses the claims. Token
 * problems are reported through JwtCheck, while failures of the crypto library throw.
 */
#include "jwt.hpp"

#include <chrono>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "json_body.hpp"

namespace brinka {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Gives the 6-bit value of a base64url character, or -1. The '+' and '/' of plain base64 are
// rejected.
int decode_char(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

// Returns the raw digest bytes, which may include zeros, not a hex string.
std::string hmac_sha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len)) {
        throw std::runtime_error("HMAC failed");
    }
    return std::string(reinterpret_cast<char*>(out), len);
}

} // namespace

std::string base64url_encode(std::string_view data) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve 8 characters, of which 6 are used because no
    // padding is written.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                           (static_cast<unsigned char>(data[i + 1]) << 8) |
                           static_cast<unsigned char>(data[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = data.size() - i;
    // One left-over byte needs two characters and two need three, with the missing low bits zero:
    // "M" becomes "TQ" and "Ma" becomes "TWE".
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(data[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        const unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                           (static_cast<unsigned char>(data[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    // A single left-over character carries only 6 bits and cannot make a byte, so no encoder
    // produces this length.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int v = decode_char(c);
        if (v < 0)
            return std::nullopt;
        // Old high bits fall off the unsigned buffer harmlessly, as only the lowest bits are still
        // unread. For "TQ", 19 and 16 give 1232 with 12 bits; shifting by 4 yields 77, "M", and
        // the 4 filler bits are dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// The result has two characters per byte, so 16 bytes give 32. It throws when OpenSSL has no
// randomness, so a caller never receives the zero-filled buffer.
std::string random_hex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Equal claims in equal order give the same token, since Json keeps key order and the header is
// constant. make_api_key relies on this.
std::string jwt_sign(const Json& claims, const std::string& secret) {
    static const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string signing_input = header + "." + base64url_encode(claims.dump());
    return signing_input + "." + base64url_encode(hmac_sha256(secret, signing_input));
}

// The result starts as Malformed, so early returns that set only a message report that status.
// claims is filled in only when the status is Valid.
JwtCheck jwt_verify(std::string_view token, const std::string& secret, std::int64_t now) {
    JwtCheck result;
    const auto first = token.find('.');
    // Without a first dot the search must not go on: npos + 1 wraps to 0 and would start over.
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        result.message = "token contains an invalid number of segments";
        return result;
    }
    const auto header_text = base64url_decode(token.substr(0, first));
    const auto payload_text = base64url_decode(token.substr(first + 1, second - first - 1));
    const auto signature = base64url_decode(token.substr(second + 1));
    if (!header_text || !payload_text || !signature) {
        result.message = "token is malformed: could not base64 decode";
        return result;
    }
    const ParsedJson header = read_json(*header_text);
    if (header.status != JsonRead::Ok || !header.value.is_object()) {
        result.message = "token is malformed: could not JSON decode";
        return result;
    }
    // The algorithm is fixed here and not taken from the token, so a header naming "none" or
    // another method is refused.
    if (!header.value.contains("alg") || header.value["alg"] != "HS256") {
        result.status = JwtStatus::BadSignature;
        result.message = "signing method is invalid";
        return result;
    }
    // The HMAC covers the text as received, up to the second dot: for "aa.bb.cc" that is "aa.bb".
    // Re-serialising the JSON could change its bytes.
    const std::string expected = hmac_sha256(secret, token.substr(0, second));
    // The lengths must match first because CRYPTO_memcmp reads expected.size() bytes from both
    // sides. It takes the same time wherever the bytes differ, so timing does not tell how much of
    // a guess was right.
    if (expected.size() != signature->size() ||
        CRYPTO_memcmp(expected.data(), signature->data(), expected.size()) != 0) {
        result.status = JwtStatus::BadSignature;
        result.message = "signature is invalid";
        return result;
    }
    ParsedJson payload = read_json(*payload_text);
    if (payload.status != JsonRead::Ok || !payload.value.is_object()) {
        result.message = "token is malformed: could not JSON decode";
        return result;
    }
    // A token without an expiry would never expire: refused.
    const Json& claims = payload.value;
    if (!claims.contains("exp") || !claims["exp"].is_number()) {
        result.message = "token has invalid claims: exp claim is required";
        return result;
    }
    // No leeway is given: a token with exp 1000 is already expired when now is 1000.
    if (claims["exp"].get<double>() <= static_cast<double>(now)) {
        result.status = JwtStatus::Expired;
        result.message = "token has invalid claims: token is expired";
        return result;
    }
    // nbf is optional, and a token is valid from that very second; a value that is not a number is
    // refused as well.
    if (claims.contains("nbf") &&
        (!claims["nbf"].is_number() || claims["nbf"].get<double>() > static_cast<double>(now))) {
        result.message = "token has invalid claims: token is not valid yet";
        return result;
    }
    result.status = JwtStatus::Valid;
    // claims refers to the value moved away here, so it must not be read after this line.
    result.claims = std::move(payload.value);
    return result;
}

// Uses the wall clock, since token times count from the Unix epoch; a steady clock has no fixed
// relation to it.
std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace brinka
