// Any bytes as a REST query string: decoded as the server decodes it,
// parsed, and written as SQL for a table; either a RestError or SQL whose
// values are all bound parameters.
#include "rest_query.hpp"

#include <cstdint>
#include <cstdlib>
#include <httplib.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const brinka::TableInfo table{"items", {"id", "title", "user_id", "tags", "created_at"}};
    const std::string text(reinterpret_cast<const char*>(data), size);
    httplib::Params params;
    httplib::detail::parse_query_text(text, params);
    try {
        const brinka::Query q = brinka::parse_query({params.begin(), params.end()});
        brinka::Binder binder;
        const std::string sql = brinka::build_where(table, "_t", q.where, binder) +
                                brinka::build_order(table, "_t", q.order);
        // Identifiers are quoted and values bound: no quote character of the
        // input can end up in the SQL outside an identifier.
        if (sql.find('\'') != std::string::npos || sql.find(';') != std::string::npos)
            std::abort();
    } catch (const brinka::RestError&) {
    }
    return 0;
}
