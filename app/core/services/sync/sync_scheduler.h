#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace brinka {

// Keeps the mirror current while the app stays open: one delta when the
// connection comes back, when the window becomes active again after a while
// away, and at a fixed interval while it is active. What runs is the
// caller's (the items state holder never runs two deltas at once).
//
// The inputs are plain calls, so the application, the connectivity monitor
// and tests drive it alike; the clock is replaceable for the same reason.
class SyncScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kInterval{5};
    // Away for less than this, coming back starts nothing.
    static constexpr std::chrono::seconds kAwayBeforeSync{60};

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit SyncScheduler(std::function<void()> runDelta, QObject* parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Whether the device can reach the network; unknown counts as connected.
    void connectivityChanged(bool connected);
    void applicationStateChanged(Qt::ApplicationState state);
    // The interval elapsed (the timer calls it).
    void intervalElapsed();

    [[nodiscard]] bool intervalRunning() const { return m_timer.isActive(); }

signals:
    // A delta was asked for; `reason` names the trigger (for the log).
    void deltaRequested(const QString& reason);

private:
    void request(const QString& reason);

    std::function<void()> m_runDelta;
    Clock m_clock = [] { return std::chrono::steady_clock::now(); };
    QTimer m_timer;
    bool m_connected = true;
    bool m_active = true;
    std::optional<std::chrono::steady_clock::time_point> m_inactiveSince;
};

} // namespace brinka
