// CPU time of the app sitting idle on the home page, against a bare
// QQuickWindow measured the same way in the same run: with the window
// active, inactive (the app in the background), and active with reduced
// motion.
//
//   bench idle_cpu: the app's CPU use with its window active (per cent of
//                   one core) vs the bare window's.
//
//   idle_cpu [--seconds N] [--quick]
//
// Ratios divide by the baseline, counted as at least 0.01 % (1 ms in 10 s)
// so an idle bare window does not divide by nothing. Run it on the platform
// to judge (the offscreen platform with the software renderer measures the
// CPU side only).

#include "bench/bench_line.h"
#include "qml/worlds.h"

#include "core/theme/motion.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace brinka;
using namespace brinka::bench;

namespace {

// Below this a bare window's CPU use counts as this, for the ratios.
constexpr double kBaselineFloorPercent = 0.01;

// Process CPU time (every thread) spent while the event loop runs for `seconds`.
double cpuMsOver(int seconds) {
    const std::clock_t start = std::clock();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Runs the event loop until `done` holds or `ms` passed; says whether it held.
bool settleUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QVariantList libraryRows(int count) {
    QVariantList rows;
    for (int i = 1; i <= count; ++i) {
        const QString day =
            QStringLiteral("2030-01-%1T10:00:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        rows.append(
            QVariantMap{{QStringLiteral("id"), QString::number(i)},
                        {QStringLiteral("title"), QStringLiteral("Saved page %1").arg(i)},
                        {QStringLiteral("url"), QStringLiteral("https://example.com/%1").arg(i)},
                        {QStringLiteral("created_at"), day},
                        {QStringLiteral("updated_at"), day},
                        {QStringLiteral("is_pinned"), i % 7 == 0}});
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds of each measure."),
                      QStringLiteral("n"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("quick"), QStringLiteral("Two seconds each.")});
    parser.process(app);
    const int seconds = parser.isSet(QStringLiteral("quick"))
                            ? 2
                            : std::max(1, parser.value(QStringLiteral("seconds")).toInt());

    // The baseline: a window that draws nothing.
    double baselineMs = 0;
    {
        QQuickWindow bare;
        bare.resize(1280, 800);
        bare.show();
        bare.requestActivate();
        settleUntil([&] { return bare.isActive(); }, 3000);
        baselineMs = cpuMsOver(seconds);
    }

    // The app signed in on its home page over a library of 40 links.
    const QTemporaryDir folder;
    const auto worlds = test::makeWorlds(folder.path(), &app);
    worlds.library->setItems(libraryRows(40));
    worlds.library->setCollections({});
    worlds.support->setPreference(QStringLiteral("firstLaunch"), false);
    worlds.support->setSignedIn(true, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    worlds.support->registerProfile(QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    AppRouter::instance().start(QStringLiteral("/home"));

    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    setupQmlEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Brinka/App/AppEntry.qml")));
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        std::fprintf(stderr, "idle_cpu: the app's window did not load\n");
        return 1;
    }
    window->requestActivate();
    if (!settleUntil([&] { return window->isActive(); }, 5000))
        std::fprintf(stderr, "idle_cpu: the window never became active\n");
    // Let the first load, the page transition and the library's start finish.
    settleUntil([] { return false; }, 3000);
    const double activeMs = cpuMsOver(seconds);

    // The app goes to the background. The offscreen platform never reports
    // that (it hands the focus back to the app's window), so its report is
    // given here as a desktop platform gives it.
    uiServices().motion->setApplicationState(Qt::ApplicationInactive);
    const double inactiveMs = cpuMsOver(seconds);

    uiServices().motion->setApplicationState(Qt::ApplicationActive);
    uiServices().motion->setReduceMotion(true);
    const double reducedMs = cpuMsOver(seconds);

    // Per cent of one core over the measure.
    const auto percent = [seconds](double ms) { return ms / (10.0 * seconds); };
    const double base = std::max(percent(baselineMs), kBaselineFloorPercent);
    printBenchLine("idle_cpu", {percent(activeMs), "%", 2}, {percent(baselineMs), "%", 2},
                   "≤ 2× the bare window", kBaselineFloorPercent);
    std::printf("idle: %d s each; CPU per cent of one core (ratio to the bare window)\n", seconds);
    std::printf("  bare window %.2f %%\n", percent(baselineMs));
    std::printf("  app active %.2f %% (%.1f), inactive %.2f %% (%.1f), active with reduced "
                "motion %.2f %% (%.1f)\n",
                percent(activeMs), percent(activeMs) / base, percent(inactiveMs),
                percent(inactiveMs) / base, percent(reducedMs), percent(reducedMs) / base);
    return 0;
}
