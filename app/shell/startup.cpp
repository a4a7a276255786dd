#include "shell/startup.h"

#include "shell/qml_engine.h"
#include "shell/setup_di.h"

#include "core/database/app_database.h"
#include "core/di/service_registry.h"
#include "core/instance/launch_handoff.h"
#include "core/logging/startup_phases.h"
#include "core/router/app_router.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/services/sync/local_mirror_guard.h"
#include "core/services/sync/outbox.h"
#include "core/services/sync/sync_scheduler.h"
#include "core/supabase/supabase_client.h"
#include "core/ui/qml_registration.h"
#include "modules/auth/data/profile_store.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/link_capture.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QtConcurrent>
#include <cstdio>
#include <cstdlib>

namespace brinka {

namespace {

// Deltas while the app stays open: on reconnect, on coming back to the
// window, and every few minutes while it is active.
void startSyncScheduler(QGuiApplication& app) {
    auto* scheduler = new SyncScheduler(
        [] {
            if (sl().isCreated<ItemsCubit>())
                sl().get<ItemsCubit>().syncInBackground();
        },
        &app);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, scheduler,
                     &SyncScheduler::applicationStateChanged);
    auto configs = sl().getShared<ConfigsCubit>();
    QObject::connect(configs.get(), &ConfigsCubit::internetStateChanged, scheduler,
                     [scheduler, weak = std::weak_ptr<ConfigsCubit>(configs)] {
                         if (const auto current = weak.lock()) {
                             // Changes made offline go out as soon as the
                             // connection is back.
                             sl().get<Outbox>().setOnline(current->isConnected());
                             scheduler->connectivityChanged(current->isConnected());
                             // Lists that failed offline load again.
                             if (current->isConnected() && sl().isCreated<CollectionCubit>())
                                 sl().get<CollectionCubit>().reloadFailed();
                         }
                     });
}

// The folder of the running executable, known before any application object
// exists (argv[0] may be a bare name found through PATH).
QString executableDirFromArgv(const char* argv0) {
    QString program = QString::fromLocal8Bit(argv0);
    if (!program.contains(QDir::separator()) && !program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            program = found;
    }
    return QFileInfo(program).absolutePath();
}

} // namespace

int runApp(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("brinka"));
    QCoreApplication::setOrganizationName(QStringLiteral("brinka"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRINKA_APP_VERSION));

    // The environment is checked before the window system is opened, so a
    // missing setting is reported as one line even where no display exists.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto options = parseStartupArguments(arguments);
    auto env = loadStartupResources(options, executableDirFromArgv(argv[0]));
    if (!env) {
        std::fprintf(stderr, "%s\n", qPrintable(env.error()));
        return 1;
    }
    AppEnv::set(*env);
    markStartupPhase("environment");

    // The scene graph's atlas holds the small images drawn (icons, marks, a
    // few dozen of them): 512 pixels square is a quarter of its default
    // 2048 x 1024 (8 MiB of graphics memory otherwise); larger images get
    // textures of their own either way. A value set outside wins.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") &&
        !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }

    QGuiApplication app(argc, argv);
    markStartupPhase("application");

    auto client = startServices();
    startSyncScheduler(app);
    markStartupPhase("services");

    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    // The onboarding page's display faces only when it shows.
    setupQmlEngine(engine, AppFonts::TextFaces);
    markStartupPhase("engine");
    // The first location: a deep link from the command line or a "brinka://"
    // address, else "/home"; the guard decides from there.
    // Links that save or show an item are the capture's, at the first
    // launch as at every later one; the library takes them once it shows.
    // Launches handed over while this one started are taken once the
    // router has its first location.
    auto& capture = LinkCapture::instance();
    capture.follow(sl().get<ItemsCubit>());
    const bool captured = capture.take(options.startLocation);
    loadDisplayFontsWhenShown();
    AppRouter::instance().start(startLocationFrom(captured ? QString() : options.startLocation));
    setLaunchLocationTaker(
        [&capture](const QString& location, bool* raise) { return capture.take(location, raise); });
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Brinka/App/AppEntry.qml")));
    markStartupPhase("shell");
    return QGuiApplication::exec();
}

} // namespace brinka
