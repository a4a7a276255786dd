/*
 * Feeds connection changes, window state and a repeating timer into request(), the one place that
 * announces a delta and runs the callback. Connection and window are taken as present and active
 * at first, so only a change from that has an effect.
 */
#include "core/services/sync/sync_scheduler.h"

#include <QDebug>

namespace brinka {

SyncScheduler::SyncScheduler(std::function<void()> runDelta, QObject* parent)
    : QObject(parent), m_runDelta(std::move(runDelta)) {
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, &SyncScheduler::intervalElapsed);
    m_timer.start();
}

void SyncScheduler::connectivityChanged(bool connected) {
    // Repeated reports of a working connection ask for nothing. m_connected is updated before
    // request(), which would otherwise drop the ask.
    const bool cameBack = connected && !m_connected;
    m_connected = connected;
    if (cameBack)
        request(QStringLiteral("connection back"));
}

void SyncScheduler::applicationStateChanged(Qt::ApplicationState state) {
    const bool active = state == Qt::ApplicationActive;
    // Going from inactive to hidden is no change here, so the time away still counts from the
    // first step.
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        // Nothing is shown: the interval sleeps until the window is back.
        m_inactiveSince = m_clock();
        m_timer.stop();
        return;
    }
    m_timer.start();
    // Away 59 seconds starts nothing, 60 does.
    const auto since = std::exchange(m_inactiveSince, std::nullopt);
    if (since && m_clock() - *since >= kAwayBeforeSync)
        request(QStringLiteral("window active again"));
}

void SyncScheduler::intervalElapsed() {
    if (m_active)
        request(QStringLiteral("interval"));
}

void SyncScheduler::request(const QString& reason) {
    // Offline, a delta can only fail; the connection's return asks again.
    if (!m_connected)
        return;
    emit deltaRequested(reason);
    if (m_runDelta)
        m_runDelta();
}

} // namespace brinka
