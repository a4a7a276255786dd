// /rest/v1: table reads and writes and remote procedure calls.
#pragma once

#include <httplib.h>

#include "context.hpp"
#include "pg.hpp"

namespace brinka {

void register_rest_routes(httplib::Server& server, const Config& cfg);

// HTTP status PostgREST gives a database error.
int rest_status_for(const PgError& e, bool anon);

} // namespace brinka
