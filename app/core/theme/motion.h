#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace brinka {

// Whether animations may run. Two kinds:
// - loops (`loopsRunning`): the decorations that move for ever (the quick-add
//   shimmer, the onboarding glow, the pulsing logo, the AI animation). They
//   run while the app is the active one (a window of it has focus, so it is
//   shown), the user has not asked for reduced motion, and the user is there:
//   after `restAfter` without input (mouse, wheel, keys, touch) they come to
//   rest, and any input wakes them.
// - progress (`progressRunning`): what shows that something is under way (a
//   spinner while a page loads). It stops with the work, so it does not rest;
//   it stops too in the background and with reduced motion.
// At rest the text cursor stops blinking too. An idle window then draws
// nothing.
class Motion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool loopsRunning READ loopsRunning NOTIFY loopsRunningChanged)
    Q_PROPERTY(bool progressRunning READ progressRunning NOTIFY progressRunningChanged)
    Q_PROPERTY(bool resting READ resting NOTIFY restingChanged)
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    static constexpr std::chrono::milliseconds defaultRestAfter{10'000};

    // The instance QML sees as its singleton.
    static Motion* create(QQmlEngine*, QJSEngine*);
    // Reads the stored preference, follows the application's state and, when
    // an application object exists, watches its input. `clock` tells the time
    // (a steady clock unless a test brings its own).
    explicit Motion(QObject* parent = nullptr,
                    std::chrono::milliseconds restAfter = defaultRestAfter, Clock clock = {});
    ~Motion() override;

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    [[nodiscard]] bool loopsRunning() const { return progressRunning() && !m_resting; }
    [[nodiscard]] bool progressRunning() const { return m_active && !m_reduceMotion; }
    // No input for `restAfter`.
    [[nodiscard]] bool resting() const { return m_resting; }

    // Stores the preference ("reduceMotion").
    void setReduceMotion(bool reduce);
    void setApplicationState(Qt::ApplicationState state);
    // The user did something: the loops run again, for `restAfter` at least.
    void noteInput();
    // Rests when `restAfter` passed since the last input, else waits for the
    // rest of it. The rest timer calls it; a test with its own clock may too.
    void checkRest();

signals:
    void reduceMotionChanged();
    void loopsRunningChanged();
    void progressRunningChanged();
    void restingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(bool active, bool reduce, bool resting);
    void restCursor(bool resting);

    std::chrono::milliseconds m_restAfter;
    Clock m_clock;
    std::chrono::milliseconds m_lastInput{0};
    QTimer m_restTimer;
    bool m_active = false;
    bool m_reduceMotion = false;
    bool m_resting = false;
    // The text cursor's flash time while it rests.
    std::optional<int> m_cursorFlashTime;
};

// QML's singleton "Motion": the one instance create() hands out, never
// one the engine constructs itself.
struct MotionForeign {
    Q_GADGET
    QML_FOREIGN(brinka::Motion)
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
public:
    static Motion* create(QQmlEngine* qml, QJSEngine* js) { return Motion::create(qml, js); }
};

} // namespace brinka
