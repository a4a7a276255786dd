#include "core/instance/launch_handoff.h"

#include "core/instance/single_instance.h"
#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/router/route_guard.h"
#include "core/startup/startup_options.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace brinka {

namespace {

LaunchLocationTaker& locationTaker() {
    static LaunchLocationTaker taker;
    return taker;
}

// Launches handed over while this one still starts, before the taker is
// set: they wait for it.
QStringList& earlyLocations() {
    static QStringList locations;
    return locations;
}

void bringForward(const QString& location) {
    if (!locationTaker()) {
        earlyLocations().append(location);
        return;
    }
    bool raise = true;
    const bool taken = locationTaker() && locationTaker()(location, &raise);
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->transientParent() || !window->isVisible())
            continue;
        if (!raise)
            break;
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    }
    if (taken) {
        qCDebug(lcInstance).noquote() << QStringLiteral("taking a link of another launch");
        return;
    }
    if (location.isEmpty())
        return;
    const QString target = startLocationFrom(location);
    qCDebug(lcInstance).noquote() << QStringLiteral("opening %1 for another launch").arg(target);
    if (target != AppRouter::instance().location())
        AppRouter::instance().push(target);
}

} // namespace

void setLaunchLocationTaker(LaunchLocationTaker taker) {
    locationTaker() = std::move(taker);
    if (!locationTaker())
        return;
    for (const QString& location : std::exchange(earlyLocations(), {}))
        bringForward(location);
}

void becomeTheOnlyInstance() {
    auto* instance = new SingleInstance(SingleInstance::defaultSocketName(), qApp);
    const auto options = parseStartupArguments(QCoreApplication::arguments());
    if (instance->handOff(options.startLocation)) {
        // Nothing of this launch needs saving, and the application object
        // is still being made: leave without running its destructors.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (!instance->listen()) {
        // Another launch became the running instance a moment before this one.
        qCInfo(lcInstance) << "another instance is starting; this one runs on its own";
        return;
    }
    QObject::connect(instance, &SingleInstance::activated, qApp, &bringForward);
}

} // namespace brinka
