// /auth/v1: e-mail and password accounts, sessions with rotating refresh
// tokens, and the signed-in user's record.
#pragma once

#include <httplib.h>

#include "context.hpp"

namespace brinka {

void register_auth_routes(httplib::Server& server, const Config& cfg);

} // namespace brinka
