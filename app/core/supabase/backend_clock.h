#pragma once

#include <QDateTime>
#include <functional>
#include <optional>

namespace brinka {

// The backend's clock as this device can tell it: the device's own clock,
// corrected by its offset from the backend's. Every answer's Date header
// (whole seconds) bounds that offset: the backend wrote it between the
// request leaving and the answer arriving. The correction is the smallest
// the answers allow, so a device whose clock agrees with the backend's
// within what they can tell keeps its own time to the millisecond, and one
// whose clock is hours off is put right to within about a second.
//
// Edits carry this time, so the edits of two devices compare on one clock
// whatever either device's clock says.
class BackendClock {
public:
    using DeviceClock = std::function<QDateTime()>;

    // The device's clock (tests give a device one that is off).
    void setDeviceClock(DeviceClock clock) { m_device = std::move(clock); }
    [[nodiscard]] QDateTime deviceNow() const { return m_device(); }

    // One answer: `sentAt` and `receivedAt` on the device's clock, `date`
    // its Date header (ignored when invalid).
    void observe(const QDateTime& sentAt, const QDateTime& receivedAt, const QDateTime& date);

    // How far the backend's clock is ahead of the device's, in
    // milliseconds; absent until an answer told it.
    [[nodiscard]] std::optional<qint64> offsetMs() const;
    // The device's time `deviceTime` on the backend's clock, by the offset
    // known now (none while unknown).
    [[nodiscard]] QDateTime corrected(const QDateTime& deviceTime) const;
    [[nodiscard]] QDateTime now() const { return corrected(deviceNow()); }

private:
    DeviceClock m_device = [] { return QDateTime::currentDateTimeUtc(); };
    // The offsets the answers so far allow: the latest answers' common
    // range, started again when an answer falls outside it (the device's
    // clock was set meanwhile).
    std::optional<std::pair<qint64, qint64>> m_range;
};

} // namespace brinka
