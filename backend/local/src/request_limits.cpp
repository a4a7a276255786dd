/*
 * Decides from the request head whether a request may go on. admit_request() checks the host, then
 * the encodings, then the declared length against body_budget(), and the first failed check sets
 * the status.
 */
#include "request_limits.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace brinka {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "name", "name:port", "[v6]" or "[v6]:port" without the port.
std::string_view host_name(std::string_view host) {
    if (!host.empty() && host.front() == '[') {
        // "[::1]:8080" gives "[::1]", brackets kept, because host_allowed() compares with them. A
        // missing bracket or other text after it gives an empty name, which is refused.
        const auto close = host.find(']');
        if (close == std::string_view::npos)
            return {};
        const auto rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return {};
        return host.substr(0, close + 1);
    }
    const auto colon = host.find(':');
    return colon == std::string_view::npos ? host : host.substr(0, colon);
}

} // namespace

bool host_allowed(std::string_view host, const Config& cfg) {
    const std::string name = lower(host_name(host));
    if (name.empty())
        return false;
    if (name == "localhost" || name == "127.0.0.1" || name == "[::1]")
        return true;
    // Both sides are lowercased, since host names ignore case.
    return name == lower(cfg.host) || (!cfg.public_host.empty() && name == lower(cfg.public_host));
}

std::size_t body_budget(const std::string& path, const Config& cfg) {
    // Uploads may come as a form, whose part headers add a little.
    if (path.rfind("/storage/", 0) == 0)
        return cfg.max_object_size + 64 * 1024;
    return cfg.max_json_body;
}

int admit_request(const httplib::Request& req, const Config& cfg) {
    if (!host_allowed(req.get_header_value("Host"), cfg))
        return 421;
    const std::string encoding = lower(req.get_header_value("Content-Encoding"));
    // "identity" means the body is not encoded, so it passes like a missing header.
    if (!encoding.empty() && encoding != "identity")
        return 415;
    const std::string transfer = lower(req.get_header_value("Transfer-Encoding"));
    if (!transfer.empty() && transfer != "chunked")
        return 501;
    if (req.has_header("Content-Length")) {
        const std::string length = req.get_header_value("Content-Length");
        // At most 18 digits fit in 64 bits, so std::stoull below cannot overflow and throw. The
        // digit check also refuses signs and spaces, which stoull would accept in front.
        if (length.empty() || length.size() > 18 ||
            !std::all_of(length.begin(), length.end(), ::isdigit))
            return 400;
        if (std::stoull(length) > body_budget(req.path, cfg))
            return 413;
    }
    return 0;
}

} // namespace brinka
