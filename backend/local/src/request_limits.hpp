// Checks on a request's head, made before its body is read.
#pragma once

#include <cstddef>
#include <string_view>

#include <httplib.h>

#include "context.hpp"

namespace brinka {

// Whether a Host header names this server: a loopback name or the
// configured public host, with any port. Refusing other names keeps web
// pages from reaching the loopback server through DNS rebinding.
bool host_allowed(std::string_view host, const Config& cfg);

// The most body bytes a request to this path may send.
std::size_t body_budget(const std::string& path, const Config& cfg);

// 0 when the request may go on; otherwise the status to refuse it with.
int admit_request(const httplib::Request& req, const Config& cfg);

} // namespace brinka
