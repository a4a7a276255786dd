// How the app opens over a library of 100,000 links, against a bare Qt Quick
// window started the same way in the same run:
//
//   bench open_100k:   process start to the first frame that shows rows of
//                      the library grid, vs process start to the bare
//                      window's first frame;
//   bench memory_100k: resident memory (VmRSS) once the grid shows, settled,
//                      vs the bare window's after its first frame;
//   then the phases of the open (the app's start-up marks and the frames).
// Over a mirror of a million items the lines are open_1m and memory_1m.
//
//   open_bench --mirror FILE [--rounds N] [--quick]
//
// Each run is a new process of this program: the app's own start-up
// (runApp: the environment, the preferences, the stored session, the mirror,
// the registry, the QML shell) over a copy of FILE, as a user signed in
// earlier whose device has synced before. The backend address answers
// nothing (a closed loopback port), so the start is the offline one: the
// library comes from the mirror alone and the background delta fails fast.
// Both run on the display the bench is given (scripts/bench starts Xvfb),
// warm: a start of each that is not counted comes first, and each side
// keeps its cache folder (compiled shaders) over the rounds.
//
// The goals: the first card of a 100,000-item library within twice a bare
// window's start (2.5 times at a million), and the memory within the bare
// window's plus 40 MB.

#include "bench/bench_line.h"
#include "bench/bench_options.h"

#include "core/database/sqlite_connection.h"
#include "core/instance/launch_handoff.h"
#include "core/logging/startup_phases.h"
#include "core/services/cache/cache_helper.h"
#include "core/supabase/auth_session.h"
#include "core/supabase/session_store.h"
#include "modules/items/data/item_repository.h"
#include "shell/startup.h"
#include "support/settle_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

using namespace brinka;
using namespace brinka::bench;

namespace {

// The child's part is chosen by this variable: "app" or "bare".
constexpr const char* kChildVariable = "BRINKA_BENCH_OPEN_CHILD";
// How long the child waits after its first rows before it reads its memory
// again: the load that showed them has settled by then.
constexpr int kSettleMs = 2000;
// Each round starts one bare window and one app.
constexpr Rounds kRounds{5, 1};

double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// ---- the child: reports its frames on stdout -------------------------------

// True when `item` takes part in the picture: visible, not fully faded, and
// at least partly inside the window.
bool onScreen(QQuickItem* item) {
    if (!item->isVisible() || !item->window())
        return false;
    for (auto* it = item; it; it = it->parentItem()) {
        if (it->opacity() <= 0)
            return false;
    }
    const QRectF inScene = item->mapRectToScene(item->boundingRect());
    return inScene.intersects(QRectF(QPointF(0, 0), item->window()->size()));
}

QQuickItem* findNamed(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (auto* child : root->childItems()) {
        if (auto* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// A card of the grid (its rows hold them) under `item`, on screen.
bool hasCellOnScreen(QQuickItem* item) {
    for (auto* child : item->childItems()) {
        if (child->objectName().startsWith(QLatin1String("gridCell_")) && onScreen(child))
            return true;
        if (hasCellOnScreen(child))
            return true;
    }
    return false;
}

// The library grid with at least one of its cards on screen.
bool gridShowsRows(QQuickWindow* window) {
    auto* grid = findNamed(window->contentItem(), QStringLiteral("itemsGrid"));
    if (!grid || grid->property("count").toInt() <= 0 || !onScreen(grid))
        return false;
    return hasCellOnScreen(grid);
}

// Follows the process's Qt Quick window and prints "frame" after its first
// frame and "shown" after the first frame that the condition held for when
// it was prepared; then, settled, "rss <MiB at shown> <MiB settled>", and
// leaves at once (tearing down 100,000 rows is no part of the measure).
class FrameReporter : public QObject {
public:
    explicit FrameReporter(bool waitForRows) : QObject(qApp), m_waitForRows(waitForRows) {
        connect(&m_poll, &QTimer::timeout, this, &FrameReporter::findWindow);
        m_poll.start(1);
    }

private:
    void findWindow() {
        for (auto* window : QGuiApplication::topLevelWindows()) {
            if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
                m_poll.stop();
                follow(quick);
                return;
            }
        }
    }

    void follow(QQuickWindow* window) {
        m_window = window;
        say("phase window");
        // Before each frame is prepared, on the thread that owns the items.
        connect(
            window, &QQuickWindow::afterAnimating, this,
            [this] {
                if (!m_ready && m_window && (!m_waitForRows || gridShowsRows(m_window)))
                    m_ready = true;
            },
            Qt::DirectConnection);
        // On whichever thread swapped (the render thread of a threaded loop).
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (!m_framed.exchange(true)) {
                    say("phase first frame");
                    say("frame");
                }
                if (m_ready && !m_shown.exchange(true)) {
                    say("shown");
                    QMetaObject::invokeMethod(this, &FrameReporter::shown, Qt::QueuedConnection);
                }
            },
            Qt::DirectConnection);
    }

    void shown() {
        const double atShown = residentMiB();
        QTimer::singleShot(kSettleMs, this, [atShown] {
            std::printf("rss %.1f %.1f\n", atShown, residentMiB());
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

public:
    static void say(const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }

private:
    bool m_waitForRows;
    QTimer m_poll;
    QPointer<QQuickWindow> m_window;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_framed{false};
    std::atomic<bool> m_shown{false};
};

void startReporter() {
    const QByteArray child = qgetenv(kChildVariable);
    if (child == "app") {
        FrameReporter::say("phase application object");
        becomeTheOnlyInstance(); // as the app's main does
        new FrameReporter(true);
    } else if (child == "bare") {
        new FrameReporter(false);
    }
}
Q_COREAPP_STARTUP_FUNCTION(startReporter)

int bareWindow(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(
        QByteArrayLiteral("import QtQuick\n"
                          "Window { width: 1280; height: 800; visible: true\n"
                          "  Rectangle { anchors.fill: parent; color: \"white\" } }\n"));
    return QGuiApplication::exec();
}

// ---- the parent: runs the children and reads their lines ------------------

struct OpenRun {
    // Each phase the child told, in the order told, with its time.
    std::vector<std::pair<std::string, double>> phases;
    double firstFrameMs = 0;
    double shownMs = 0;
    double rssShownMiB = 0;
    double rssSettledMiB = 0;
};

// A loopback port that nothing listens on: requests to it fail at once.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A data folder as a signed-in user's device leaves it: the mirror, the
// preferences of a device that has synced, a stored session valid for a
// month, and a .env naming an address that answers nothing.
void prepareDevice(const QString& folder, const QString& mirror) {
    const QString userId = QStringLiteral("7f1c2a9e-3b4d-4e5f-8a6b-1c2d3e4f5a6b");
    if (!QFile::copy(mirror, folder + QStringLiteral("/brinka.sqlite")))
        throw std::runtime_error("cannot copy the mirror " + mirror.toStdString());
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    QFile env(folder + QStringLiteral("/.env"));
    env.open(QIODevice::WriteOnly);
    env.write(
        QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=bench-anon-key\n").arg(url).toUtf8());
    env.close();

    CacheHelper::initAt(folder + QStringLiteral("/preferences.json"));
    CacheHelper::saveData(prefs::firstLaunch, false);
    CacheHelper::saveData(prefs::localOwnerId, userId);
    CacheHelper::saveData(prefs::itemsLastSyncedAt,
                          ItemRepository::lastSyncedAtText(QDateTime::currentDateTimeUtc()));

    const qint64 expiresAt = QDateTime::currentSecsSinceEpoch() + 30LL * 24 * 3600;
    const QJsonObject claims{{QStringLiteral("sub"), userId},
                             {QStringLiteral("role"), QStringLiteral("authenticated")},
                             {QStringLiteral("exp"), expiresAt}};
    const QByteArray payload =
        QJsonDocument(claims)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    Session session;
    session.accessToken =
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.%1.bench").arg(QString::fromLatin1(payload));
    session.refreshToken = QStringLiteral("bench-refresh-token");
    session.expiresIn = 3600;
    session.expiresAt = expiresAt;
    const QJsonObject user{{QStringLiteral("id"), userId},
                           {QStringLiteral("email"), QStringLiteral("reader@example.com")},
                           {QStringLiteral("user_metadata"),
                            QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Reader")}}}};
    session.user = *AuthUser::fromJson(user);
    // The store the child will read, found as the app finds it.
    qputenv("BRINKA_DATA_DIR", folder.toLocal8Bit());
    qputenv("BRINKA_SESSION_STORE", "file");
    auto store = makeDefaultSessionStore(url);
    QByteArray saved = QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact);
    settle(store->save(std::move(saved)));
    qunsetenv("BRINKA_DATA_DIR");
}

// The items of the mirror file (its rows, deleted or not).
qint64 itemsIn(const QString& mirror) {
    qint64 count = 0;
    try {
        SqliteConnection connection(mirror, SqliteConnection::Access::ReadOnly);
        auto& statement = connection.prepare(QStringLiteral("SELECT count(*) FROM items_table"));
        if (statement.step())
            count = statement.intAt(0);
        statement.reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "open_bench: %s\n", error.what());
    }
    return count;
}

// Starts this program as a child and times its lines from the moment of start.
// `cache` is the child's cache folder (XDG_CACHE_HOME): one per side for the
// whole run, so that the compiled shaders (Qt's and the GL driver's) are
// there from the second start on, as on every start of a user's but the first.
OpenRun runChild(const QString& mode, const QString& mirror, const QString& cache) {
    const QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), mode);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    QStringList arguments;
    if (mode == QLatin1String("app")) {
        prepareDevice(folder.path(), mirror);
        environment.insert(QStringLiteral("BRINKA_DATA_DIR"), folder.path());
        environment.insert(QStringLiteral("BRINKA_SESSION_STORE"), QStringLiteral("file"));
        arguments << QStringLiteral("--env") << folder.filePath(QStringLiteral(".env"));
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    // The app's log goes to stderr; it is shown only when the run fails.
    QByteArray log;
    QObject::connect(&child, &QProcess::readyReadStandardError, &child,
                     [&] { log = (log + child.readAllStandardError()).right(64000); });
    OpenRun run;
    QEventLoop loop;
    QElapsedTimer clock;
    QByteArray pending;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        pending += child.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            if (words[0] == "phase" && words.size() > 1)
                run.phases.emplace_back(pending.left(end).mid(6).toStdString(), now);
            else if (words[0] == "frame")
                run.firstFrameMs = now;
            else if (words[0] == "shown")
                run.shownMs = now;
            else if (words[0] == "rss" && words.size() == 3) {
                run.rssShownMiB = words[1].toDouble();
                run.rssSettledMiB = words[2].toDouble();
            }
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    // BRINKA_BENCH_OPEN_LOG=1 shows every child's log (with QSG_RENDER_TIMING
    // or QT_LOGGING_RULES set, a profile of its open).
    if (qEnvironmentVariableIsSet("BRINKA_BENCH_OPEN_LOG"))
        std::fprintf(stderr, "---- %s\n%s\n", qPrintable(mode), log.constData());
    if (run.shownMs <= 0 || run.rssSettledMiB <= 0) {
        std::fprintf(stderr, "%s\n", log.constData());
        throw std::runtime_error(mode.toStdString() + " run never showed what it waits for");
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    umask(077);
    const QByteArray child = qgetenv(kChildVariable);
    if (child == "app") {
        // The app's own phases, told as they pass (from any thread).
        setStartupPhaseObserver([](const char* phase) {
            std::printf("phase %s\n", phase);
            std::fflush(stdout);
            if (qEnvironmentVariableIsSet("BRINKA_BENCH_OPEN_LOG"))
                qInfo("phase %s", phase);
        });
        return runApp(argc, argv);
    }
    if (child == "bare")
        return bareWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const auto run = mirrorRunFrom(app, kRounds, "open_bench");
    if (!run)
        return 2;
    const QString& mirror = run->mirror;
    const int runs = run->rounds;

    std::vector<double> bareMs, bareMiB, appFrameMs, appMs, appShownMiB, appMiB;
    // The open's phases: each one's times over the runs, kept in the order
    // of the first run that told it.
    std::vector<std::string> phaseOrder;
    std::map<std::string, std::vector<double>> phaseMs;
    const QTemporaryDir bareCache;
    const QTemporaryDir appCache;
    try {
        // Warm: one start of each, not counted, fills the caches a user's
        // earlier starts would have filled (shaders, the mirror file's pages).
        runChild(QStringLiteral("bare"), mirror, bareCache.path());
        runChild(QStringLiteral("app"), mirror, appCache.path());
        // Taken in turns, so a slow spell of the machine hits both sides.
        for (int i = 0; i < runs; ++i) {
            const OpenRun bare = runChild(QStringLiteral("bare"), mirror, bareCache.path());
            bareMs.push_back(bare.shownMs);
            bareMiB.push_back(bare.rssSettledMiB);
            const OpenRun opened = runChild(QStringLiteral("app"), mirror, appCache.path());
            appFrameMs.push_back(opened.firstFrameMs);
            appMs.push_back(opened.shownMs);
            appShownMiB.push_back(opened.rssShownMiB);
            appMiB.push_back(opened.rssSettledMiB);
            for (const auto& [phase, ms] : opened.phases) {
                if (!phaseMs.contains(phase))
                    phaseOrder.push_back(phase);
                phaseMs[phase].push_back(ms);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "open_bench: %s\n", error.what());
        return 1;
    }

    // Named by the library's size: open_100k, or open_1m (the --million run
    // of scripts/bench), whose goal is 2.5 times a bare window.
    const qint64 items = itemsIn(mirror);
    const bool million = items >= 1000000;
    const std::string size = million         ? "1m"
                             : items >= 1000 ? std::to_string(items / 1000) + "k"
                                             : std::to_string(items);
    printBenchLine(("open_" + size).c_str(), {median(appMs), "ms", 0}, {median(bareMs), "ms", 0},
                   million ? "≤ 2.5× the bare window" : "≤ 2× the bare window");
    printBenchLine(("memory_" + size).c_str(), {median(appMiB), "MiB", 1},
                   {median(bareMiB), "MiB", 1}, "≤ the bare window + 40 MB");
    std::printf("open: %d start(s) of each, medians; the mirror %s (%.1f MiB)\n", runs,
                qPrintable(mirror), static_cast<double>(QFileInfo(mirror).size()) / 1048576.0);
    std::printf("  bare window: first frame %.0f ms, resident %.1f MiB\n", median(bareMs),
                median(bareMiB));
    std::printf("  app:         first frame %.0f ms, first rows %.0f ms, resident %.1f MiB at "
                "first rows, %.1f MiB %d s later\n",
                median(appFrameMs), median(appMs), median(appShownMiB), median(appMiB),
                kSettleMs / 1000);
    std::printf("  the open's phases (ms from the process start, medians; + the step from the "
                "phase before):\n");
    double before = 0;
    std::vector<std::pair<double, std::string>> sorted;
    for (const auto& phase : phaseOrder)
        sorted.emplace_back(median(phaseMs[phase]), phase);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [ms, phase] : sorted) {
        std::printf("    %-20s %6.0f  +%.0f\n", phase.c_str(), ms, ms - before);
        before = ms;
    }
    std::printf("    %-20s %6.0f  +%.0f\n", "first rows", median(appMs), median(appMs) - before);
    return 0;
}
