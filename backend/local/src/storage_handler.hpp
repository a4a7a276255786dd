// /storage/v1: object upload, deletion and public reads. Rows in
// storage.objects are written under the caller's role so policies decide;
// the bytes live in files under the data folder, named by object id.
#pragma once

#include <httplib.h>

#include "context.hpp"

namespace brinka {

void register_storage_routes(httplib::Server& server, const Config& cfg);

// True when an object name is safe to store: relative, no "." or ".."
// segment, no empty segment, no control characters.
bool valid_object_name(const std::string& name);

void send_storage_error(httplib::Response& res, const std::string& status_code,
                        const std::string& error, const std::string& message);

} // namespace brinka
