#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

namespace brinka::testing {

// Handles events as they come until `done` holds; false when `limit` passed
// first. Work under way always goes on from an event (a database job done,
// a reply, a timer), so `done` is looked at again after each one.
inline bool runEventsUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer wake; // so that the wait below ends at the deadline
    wake.setSingleShot(true);
    wake.start(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace brinka::testing
