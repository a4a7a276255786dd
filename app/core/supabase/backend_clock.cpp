#include "core/supabase/backend_clock.h"

#include <algorithm>

namespace brinka {

void BackendClock::observe(const QDateTime& sentAt, const QDateTime& receivedAt,
                           const QDateTime& date) {
    if (!date.isValid() || !sentAt.isValid() || !receivedAt.isValid())
        return;
    // The backend's time when it answered lies in [date, date + 1 s), and
    // that moment lies between sentAt and receivedAt on the device.
    const qint64 dateMs = date.toMSecsSinceEpoch();
    const qint64 low = dateMs - receivedAt.toMSecsSinceEpoch();
    const qint64 high = dateMs + 1000 - sentAt.toMSecsSinceEpoch();
    if (low > high)
        return; // the device's clock moved back while the request ran
    if (m_range && low <= m_range->second && high >= m_range->first)
        m_range = std::pair{std::max(low, m_range->first), std::min(high, m_range->second)};
    else
        m_range = std::pair{low, high};
}

std::optional<qint64> BackendClock::offsetMs() const {
    if (!m_range)
        return std::nullopt;
    return std::clamp<qint64>(0, m_range->first, m_range->second);
}

QDateTime BackendClock::corrected(const QDateTime& deviceTime) const {
    return deviceTime.addMSecs(offsetMs().value_or(0)).toUTC();
}

} // namespace brinka
