/*
 * Combines the application's active state and the stored reduced-motion preference into one
 * answer, loopsRunning(). Both inputs end in update(), which signals only what has changed.
 */
#include "core/theme/motion.h"

#include "core/ui/qml_registration.h"
#include "core/ui/qml_singleton.h"

#include "core/services/cache/cache_helper.h"

#include <QGuiApplication>

namespace brinka {

Motion::Motion(QObject* parent) : QObject(parent) {
    m_reduceMotion = CacheHelper::getBool(prefs::reduceMotion, false);
    // Without a QGuiApplication m_active stays false, so loops stay off until
    // setApplicationState() says otherwise.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_active = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, &Motion::setApplicationState);
    }
}

void Motion::setReduceMotion(bool reduce) {
    if (reduce == m_reduceMotion)
        return;
    CacheHelper::saveData(prefs::reduceMotion, reduce);
    update(m_active, reduce);
}

void Motion::setApplicationState(Qt::ApplicationState state) {
    update(state == Qt::ApplicationActive, m_reduceMotion);
}

void Motion::update(bool active, bool reduce) {
    // Taken before the fields change, to compare afterwards. Turning reduced motion on while
    // inactive emits reduceMotionChanged() alone, since loopsRunning() is false both times.
    const bool wasRunning = loopsRunning();
    const bool reduceChanged = reduce != m_reduceMotion;
    m_active = active;
    m_reduceMotion = reduce;
    if (reduceChanged)
        emit reduceMotionChanged();
    if (wasRunning != loopsRunning())
        emit loopsRunningChanged();
}

Motion* Motion::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(uiServices().motion);
}

} // namespace brinka
