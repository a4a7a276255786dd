/*
 * Decides whether motion may run from three inputs: the application being active, the stored
 * reduced-motion preference, and the user having been idle for a while. Input events and state
 * changes feed noteInput(), a single-shot timer leads to checkRest(), and changes after
 * construction pass through update(), which stores them and emits the signals.
 */
#include "core/theme/motion.h"

#include "core/ui/qml_registration.h"
#include "core/ui/qml_singleton.h"

#include "core/services/cache/cache_helper.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace brinka {

namespace {

std::chrono::milliseconds steadyNow() {
    // The timer starts on the first call, so values count from then; only their differences
    // matter.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return std::chrono::milliseconds(started.elapsed());
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

} // namespace

// The stored preference is the only source of reduced motion: Qt 6.4 passes
// on no desktop setting for it (QStyleHints has none, nor the platform
// theme's public side).
Motion::Motion(QObject* parent, std::chrono::milliseconds restAfter, Clock clock)
    : QObject(parent), m_restAfter(restAfter), m_clock(clock ? std::move(clock) : steadyNow) {
    m_reduceMotion = CacheHelper::getBool(prefs::reduceMotion, false);
    m_restTimer.setSingleShot(true);
    connect(&m_restTimer, &QTimer::timeout, this, &Motion::checkRest);
    // Start-up counts as input, so rest begins no sooner than m_restAfter from here.
    m_lastInput = m_clock();
    m_restTimer.start(m_restAfter);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_active = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, &Motion::setApplicationState);
        // Installed on the application, the filter sees events for objects throughout the main
        // thread, not just one window.
        app->installEventFilter(this);
    }
}

void Motion::setReduceMotion(bool reduce) {
    if (reduce == m_reduceMotion)
        return;
    CacheHelper::saveData(prefs::reduceMotion, reduce);
    update(m_active, reduce, m_resting);
}

void Motion::setApplicationState(Qt::ApplicationState state) {
    const bool active = state == Qt::ApplicationActive;
    // Coming back to the app is the user being there.
    if (active && !m_active)
        noteInput();
    // m_resting is read after noteInput(), which may just have cleared it.
    update(active, m_reduceMotion, m_resting);
}

void Motion::noteInput() {
    m_lastInput = m_clock();
    // A running timer is left alone, so a stream of mouse moves costs only a time stamp;
    // checkRest() makes up the difference.
    if (!m_restTimer.isActive())
        m_restTimer.start(m_restAfter);
    if (m_resting)
        update(m_active, m_reduceMotion, false);
}

void Motion::checkRest() {
    const auto idle = m_clock() - m_lastInput;
    if (idle >= m_restAfter) {
        m_restTimer.stop();
        update(m_active, m_reduceMotion, true);
        return;
    }
    // Waits only for what is left. With a rest time of 10 s and input at 4 s, the timer fires at
    // 10 s, finds 6 s idle and runs 4 s more.
    m_restTimer.start(m_restAfter - idle);
}

// A text cursor blinks by redrawing the window twice a second: at rest it
// stays lit, as desktop toolkits let it after a while without typing.
void Motion::restCursor(bool resting) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QStyleHints* hints = QGuiApplication::styleHints();
    if (resting) {
        // The old flash time must be saved before it is zeroed, as leaving rest puts it back.
        m_cursorFlashTime = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else if (m_cursorFlashTime) {
        hints->setCursorFlashTime(*m_cursorFlashTime);
        m_cursorFlashTime.reset();
    }
}

Motion::~Motion() {
    // The style hints outlive this object, so the cursor would otherwise stay steady.
    if (m_resting)
        restCursor(false);
}

bool Motion::eventFilter(QObject* watched, QEvent* event) {
    if (isUserInput(event->type()))
        noteInput();
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void Motion::update(bool active, bool reduce, bool resting) {
    // Both results are taken before the fields change, to be compared afterwards. The three fields
    // are then set before the first signal, so a handler sees no half-updated state.
    const bool wasLooping = loopsRunning();
    const bool wasProgressing = progressRunning();
    const bool reduceChanged = reduce != m_reduceMotion;
    const bool restingChanged = resting != m_resting;
    m_active = active;
    m_reduceMotion = reduce;
    m_resting = resting;
    if (restingChanged)
        restCursor(resting);
    if (reduceChanged)
        emit reduceMotionChanged();
    // The local flag of the same name hides the signal, hence the qualified call.
    if (restingChanged)
        emit Motion::restingChanged();
    if (wasProgressing != progressRunning())
        emit progressRunningChanged();
    if (wasLooping != loopsRunning())
        emit loopsRunningChanged();
}

Motion* Motion::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(uiServices().motion);
}

} // namespace brinka
