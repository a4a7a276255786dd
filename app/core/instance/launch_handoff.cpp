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

void bringForward(const QString& location) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->transientParent() || !window->isVisible())
            continue;
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    }
    if (location.isEmpty())
        return;
    const QString target = startLocationFrom(location);
    qCDebug(lcInstance).noquote() << QStringLiteral("opening %1 for another launch").arg(target);
    if (target != AppRouter::instance().location())
        AppRouter::instance().push(target);
}

} // namespace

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
