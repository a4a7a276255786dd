#pragma once

#include <QString>

namespace brinka {

// The form of an address used to find the same link twice: scheme and host
// lower-case, default port, fragment and a lone trailing slash dropped,
// tracking parameters (utm_*, fbclid, gclid, mc_cid, mc_eid) removed, other
// parameters kept in order. The hosted database computes the same form in
// SQL (public.normalized_url) for its items.url_normalized column.
[[nodiscard]] QString normalizedUrl(const QString& url);

} // namespace brinka
