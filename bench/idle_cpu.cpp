// The app sitting idle, against a bare QQuickWindow measured the same way in
// the same run: the CPU time of the process (every thread, the renderer's
// too) and the frames its window draws, on a first launch's onboarding page,
// then on the home grid and with a dialog open. Each is measured with the window active
// and motion on, after the decorations came to rest (the app's own rest
// period without input); the home grid also while the user is there (the
// decorations moving), in the background and with reduced motion.
//
//   bench idle_cpu <page>: the app's CPU use (per cent of one core) vs the
//                          bare window's (goal: within 1 % of a core of a
//                          bare window; frames: none while idle)
//
//   idle_cpu [--seconds N] [--quick] [--items N]
//
// Run it on a real X server, where the window is really active and Qt Quick
// renders with OpenGL: scripts/bench starts Xvfb for it when no display is
// set; by hand,
//   xvfb-run -a -s "-screen 0 1280x800x24" build-release/bench/idle_cpu
// (or DISPLAY=:N with a server of your own). Without a display it falls back
// to whatever QT_QPA_PLATFORM says (offscreen: the CPU side only). The app
// is the real window (AppEntry.qml with its pages, dialogs and Motion) over
// the library's test doubles, so no backend is needed.

#include "bench/bench_line.h"
#include "qml/worlds.h"

#include "core/theme/motion.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace brinka;
using namespace brinka::bench;

namespace {

constexpr const char* kGoal = "within 1 % of a core of a bare window; frames: none while idle";
// The goal's margin, in per cent of one core.
constexpr double kMarginPercent = 1.0;

// What a window did while the event loop ran for a while.
struct Measure {
    double cpuMs = 0;
    int frames = 0;
    int seconds = 1;
    [[nodiscard]] double percent() const { return cpuMs / (10.0 * seconds); }
};

// Process CPU time (every thread) and the frames `window` swapped while the
// event loop runs for `seconds`.
Measure measure(QQuickWindow* window, int seconds) {
    int frames = 0;
    const auto counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    const std::clock_t start = std::clock();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    QObject::disconnect(counting);
    return {ms, frames, seconds};
}

// Runs the event loop until `done` holds or `ms` passed; says whether it held.
bool settleUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets the decorations come to rest as they do for a user who stopped: the
// app's own rest period after the last input, and a second more.
bool waitForRest() {
    Motion* motion = uiServices().motion;
    const auto restMs = std::chrono::milliseconds(Motion::defaultRestAfter).count();
    const bool rested =
        settleUntil([motion] { return motion->resting(); }, static_cast<int>(restMs) + 3000);
    settleUntil([] { return false; }, 1000);
    return rested;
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

// Opens the quick-add dialog as the header's button does.
bool openQuickAdd(QQmlEngine& engine) {
    QQmlComponent opener(&engine);
    opener.setData("import QtQuick\nimport Brinka.Items\n"
                   "QtObject { function open() { ItemDialogs.showQuickAddItemDialog(null) } }",
                   QUrl(QStringLiteral("qrc:/bench/Opener.qml")));
    std::unique_ptr<QObject> object(opener.create());
    if (!object) {
        std::fprintf(stderr, "idle_cpu: %s\n", qPrintable(opener.errorString()));
        return false;
    }
    return QMetaObject::invokeMethod(object.get(), "open");
}

// Whether an item named `name` is shown anywhere in `item`'s tree (the
// dialogs' overlay included).
bool showsItem(const QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible())
        return false;
    if (item->objectName() == name)
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&name](const QQuickItem* child) { return showsItem(child, name); });
}

void printPage(const char* name, const Measure& page, const Measure& bare) {
    const std::string headline = std::string("idle_cpu ") + name;
    printBenchLine(headline.c_str(), {page.percent(), "%", 2}, {bare.percent(), "%", 2}, kGoal,
                   0.01);
}

bool meetsGoal(const Measure& page, const Measure& bare) {
    return page.percent() - bare.percent() <= kMarginPercent && page.frames == 0;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds of each measure."),
                      QStringLiteral("n"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("quick"), QStringLiteral("Three seconds each.")});
    parser.addOption({QStringLiteral("items"), QStringLiteral("Links in the library."),
                      QStringLiteral("n"), QStringLiteral("2009")});
    parser.process(app);
    const int seconds = parser.isSet(QStringLiteral("quick"))
                            ? 3
                            : std::max(1, parser.value(QStringLiteral("seconds")).toInt());
    const int items = std::max(0, parser.value(QStringLiteral("items")).toInt());

    // The baseline: a window that draws nothing.
    Measure bare;
    {
        QQuickWindow window;
        window.resize(1280, 800);
        window.show();
        window.requestActivate();
        settleUntil([&] { return window.isActive(); }, 3000);
        settleUntil([] { return false; }, 1000);
        bare = measure(&window, seconds);
    }

    // The app on a first launch's onboarding page, then signed in on its
    // home page over the library.
    const QTemporaryDir folder;
    const auto worlds = test::makeWorlds(folder.path(), &app);
    worlds.library->setItems(libraryRows(items));
    worlds.library->setCollections({});
    worlds.support->setPreference(QStringLiteral("firstLaunch"), true);
    worlds.support->setSignedIn(true, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    worlds.support->registerProfile(QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    AppRouter::instance().start(QStringLiteral("/onboarding"));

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
    window->resize(1280, 800);
    window->requestActivate();
    Motion* motion = uiServices().motion;
    if (!settleUntil([&] { return window->isActive() && motion->progressRunning(); }, 5000)) {
        std::fprintf(stderr, "idle_cpu: the window never became active: the decorations would "
                             "not move, nothing to measure\n");
        return 1;
    }
    if (AppRouter::instance().location() != QLatin1String("/onboarding")) {
        std::fprintf(stderr, "idle_cpu: the onboarding page did not open\n");
        return 1;
    }
    if (!waitForRest()) {
        std::fprintf(stderr, "idle_cpu: the decorations never came to rest\n");
        return 1;
    }
    const Measure onboarding = measure(window, seconds);

    // Onboarding done (a click: input), the home grid; while the user is
    // there the decorations move.
    worlds.support->setPreference(QStringLiteral("firstLaunch"), false);
    motion->noteInput();
    AppRouter::instance().go(QStringLiteral("/home"));
    if (AppRouter::instance().location() != QLatin1String("/home")) {
        std::fprintf(stderr, "idle_cpu: the home page did not open\n");
        return 1;
    }
    settleUntil([] { return false; }, 2000);
    motion->noteInput();
    const Measure awake = measure(window, std::min(seconds, 3));
    waitForRest();
    const Measure home = measure(window, seconds);

    // A dialog opened by a click (input: the decorations move again, then
    // rest).
    motion->noteInput();
    if (!openQuickAdd(engine))
        return 1;
    if (!settleUntil([&] { return showsItem(window->contentItem(), "quickAddDialog"); }, 5000)) {
        std::fprintf(stderr, "idle_cpu: the quick-add dialog did not open\n");
        return 1;
    }
    waitForRest();
    const Measure dialog = measure(window, seconds);

    // Escape closes the dialog; on the home grid again, in the background,
    // then with reduced motion while the user is there.
    for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent escape(type, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &escape);
    }
    if (!settleUntil([&] { return !showsItem(window->contentItem(), "quickAddDialog"); }, 5000)) {
        std::fprintf(stderr, "idle_cpu: Escape did not close the quick-add dialog\n");
        return 1;
    }
    settleUntil([] { return false; }, 1000);
    motion->setApplicationState(Qt::ApplicationInactive);
    const Measure inactive = measure(window, std::min(seconds, 3));
    motion->setApplicationState(Qt::ApplicationActive);
    motion->setReduceMotion(true);
    motion->noteInput();
    const Measure reduced = measure(window, std::min(seconds, 3));
    motion->setReduceMotion(false);

    printPage("home grid", home, bare);
    printPage("dialog open", dialog, bare);
    printPage("onboarding", onboarding, bare);
    const bool met =
        meetsGoal(home, bare) && meetsGoal(dialog, bare) && meetsGoal(onboarding, bare);
    std::printf("idle: %d s each, %d links, platform %s; CPU in per cent of one core, frames "
                "drawn\n",
                seconds, items, qPrintable(QGuiApplication::platformName()));
    const auto detail = [](const char* name, const Measure& m) {
        std::printf("  %-34s %7.2f %%  %5d frames\n", name, m.percent(), m.frames);
    };
    detail("bare window", bare);
    detail("home grid, resting", home);
    detail("dialog open, resting", dialog);
    detail("onboarding, resting", onboarding);
    detail("home grid, user there (moving)", awake);
    detail("home grid, in the background", inactive);
    detail("home grid, reduced motion", reduced);
    std::printf("goal (%s): %s\n", kGoal, met ? "met" : "NOT met");
    return 0;
}
