#pragma once

#include <QString>

namespace brinka {

// The form of an address used to find the same link twice: scheme and host
// lower-case, default port, fragment and a lone trailing slash dropped,
// tracking parameters (utm_*, fbclid, gclid, mc_cid, mc_eid) removed, other
// parameters kept in order; nothing re-encoded, and a text without a scheme
// (or with a port that is no port number) only trimmed. The backend computes
// the same form in SQL (public.normalized_url) for a row that comes without
// it; the apps send theirs with each new row.
[[nodiscard]] QString normalizedUrl(const QString& url);

} // namespace brinka
