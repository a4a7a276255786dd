// One running app per user and data folder: later launches hand their
// location over a local socket, a crash's leftover socket is replaced, a
// live instance is never taken over; and the real binary doing all of it.

#include "core/instance/single_instance.h"
#include "support/app_run.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace brinka;

namespace {

// Tests SingleInstance inside this process and then through the real app. In process, one object
// listens on a name derived from a temporary folder and another hands it a location from a worker
// thread, while the test thread keeps its event loop turning and a spy records activated. The last
// test starts the binary through AppRun, lets later launches hand over to the first, kills that
// one and starts a successor. It is skipped when BRINKA_APP_BINARY is not set.
const QByteArray goodEnv = QByteArrayLiteral("SUPABASE_URL=https://project.example\n"
                                             "SUPABASE_ANON_KEY=anon-key\n");

// A name no other test run uses.
QString freshName(const QTemporaryDir& dir) {
    // The temporary folder's path is unique, and it serves as both the home and the data folder.
    return SingleInstance::socketNameFor(dir.path(), dir.path());
}

// Hands a location over from another thread: the receiving instance needs
// this thread's event loop while the sender blocks.
QFuture<bool> handOffInBackground(const QString& name, const QString& location) {
    // The strings are captured by value because the worker may run after the caller's have gone.
    // The sending object is built in the worker, so its socket work stays on that thread.
    return QtConcurrent::run([name, location] { return SingleInstance(name).handOff(location); });
}

// True when something accepts within 500 ms. A socket file with no listener does not count, which
// the crash tests rely on.
bool connectsTo(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(500);
}

// Starts `first` with a good environment file (its path in `envFile`) and
// waits until it listens on its socket (`name`).
bool startListening(AppRun& first, QString& envFile, QString& name) {
    if (!first.prepare())
        return false;
    QFile env(first.path(QStringLiteral("good.env")));
    if (!env.open(QIODevice::WriteOnly) || env.write(goodEnv) != goodEnv.size())
        return false;
    env.close();
    envFile = env.fileName();
    name = QDir(first.runtimeDir())
               .filePath(SingleInstance::socketNameFor(QDir::homePath(), first.dataDir()));
    first.start({}, envFile, QStringLiteral("brinka.instance.debug=true"));
    return QTest::qWaitFor([&] { return connectsTo(name); }, 60000);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void namesDifferPerUserAndDataFolder() {
        const QString a =
            SingleInstance::socketNameFor(QStringLiteral("/home/a"), QStringLiteral("/data/one"));
        // Paths are compared by meaning: a trailing slash or a "." segment must not give the same
        // folder a second name.
        QCOMPARE(SingleInstance::socketNameFor(QStringLiteral("/home/a/"),
                                               QStringLiteral("/data/./one")),
                 a);
        QVERIFY(SingleInstance::socketNameFor(QStringLiteral("/home/b"),
                                              QStringLiteral("/data/one")) != a);
        QVERIFY(SingleInstance::socketNameFor(QStringLiteral("/home/a"),
                                              QStringLiteral("/data/two")) != a);
        // Short enough for a Unix socket path under any temporary folder.
        QVERIFY(a.size() < 40);
    }

    void laterLaunchHandsItsLocationOver_data() {
        QTest::addColumn<QString>("location");
        // Qt treats a null and an empty string as equal, so this row passes with either on the
        // receiving side.
        QTest::newRow("no location") << QString();
        QTest::newRow("a path") << QStringLiteral("/collection_details/42");
        QTest::newRow("a link with a query")
            << QStringLiteral("brinka://login-callback?code=a%20b&type=recovery");
        QTest::newRow("newlines and non-ASCII") << QStringLiteral("/x\nzweite Zeile ü ✓");
    }

    void laterLaunchHandsItsLocationOver() {
        QFETCH(QString, location);
        QTemporaryDir dir;
        SingleInstance running(freshName(dir));
        QVERIFY(running.listen());
        // The spy has to be in place before the sender starts, or the signal could be missed.
        QSignalSpy activated(&running, &SingleInstance::activated);

        auto handed = handOffInBackground(running.socketName(), location);
        // Waits while processing events, so the listener can answer. Calling result() straight
        // away would block this thread and leave the sender without a reply.
        QTRY_VERIFY(handed.isFinished());
        QVERIFY(handed.result());
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), location);
    }

    void nobodyListeningMeansNoHandOff() {
        QTemporaryDir dir;
        QVERIFY(!SingleInstance(freshName(dir)).handOff(QStringLiteral("/home"), 500));
    }

    void liveInstanceIsNeverTakenOver() {
        QTemporaryDir dir;
        SingleInstance running(freshName(dir));
        QVERIFY(running.listen());
        SingleInstance second(running.socketName());
        QVERIFY(!second.listen());
        // The refused listen() must also leave the first socket usable, so a hand-off is sent to
        // it afterwards.
        QSignalSpy activated(&running, &SingleInstance::activated);
        auto handed = handOffInBackground(running.socketName(), QStringLiteral("/profile"));
        QTRY_VERIFY(handed.isFinished());
        QVERIFY(handed.result());
        QCOMPARE(activated.size(), 1);
    }

    void crashLeftoverIsReplaced() {
#ifndef Q_OS_UNIX
        QSKIP("a socket file without a listener exists on Unix only");
#else
        QTemporaryDir dir;
        const QString name = freshName(dir);
        // What a crashed instance leaves: the socket file, nobody behind it.
        const QByteArray path = QDir(QDir::tempPath()).filePath(name).toLocal8Bit();
        // bind() fails if the path already exists, so anything at this name is removed first.
        QLocalServer::removeServer(name);
        // Plain socket calls are used because QLocalServer removes its socket file when it closes,
        // and this test needs the file to stay.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly smaller, so at least one zero byte of the cleared structure remains after the
        // path to end it.
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::copy(path.cbegin(), path.cend(), address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        // Closing the descriptor does not delete the file. Without it, the steps below would test
        // an ordinary first start.
        QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

        SingleInstance restarted(name);
        QVERIFY(!restarted.handOff(QStringLiteral("/home"), 500));
        QVERIFY(restarted.listen());
        // Connecting proves there is a listener now, which the mere existence of the file would
        // not.
        QVERIFY(connectsTo(name));
#endif
    }

    void oversizedMessageIsDropped() {
        QTemporaryDir dir;
        SingleInstance running(freshName(dir));
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &SingleInstance::activated);
        QLocalSocket socket;
        socket.connectToServer(running.socketName());
        QVERIFY(socket.waitForConnected(1000));
        // Set before the write, since the warning comes up while events are processed below. The
        // test fails if it does not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             "brinka: ignoring an oversized message from another launch");
        // 102400 bytes and a line end.
        socket.write(QByteArray(100 * 1024, 'x') + '\n');
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(activated.size(), 0);
    }

    // The real binary: a second launch leaves with status 0 after the first
    // took its location; after a crash the next launch runs again.
    void secondLaunchOfTheAppLeavesItsLocationWithTheFirst() {
        const QString binary = qEnvironmentVariable("BRINKA_APP_BINARY");
        if (binary.isEmpty())
            QSKIP("BRINKA_APP_BINARY is not set");
        AppRun first(binary);
        QString envFile;
        QString name;
        QVERIFY(startListening(first, envFile, name));

        for (const QStringList& arguments :
             {QStringList{QStringLiteral("brinka://collection_details/42")}, QStringList{}}) {
            AppRun second(binary, &first);
            QVERIFY(second.prepare());
            second.start(arguments, envFile);
            QVERIFY2(second.process.waitForFinished(60000), "the second launch did not leave");
            QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.process.exitCode(), 0);
        }
        QCOMPARE(first.process.state(), QProcess::Running);
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT((log += first.process.readAllStandardError())
                                     .contains("opening /collection_details/42 for another launch"),
                                 10000);

        // A crash leaves the socket file behind; the next launch still starts.
        first.process.kill();
        QVERIFY(first.process.waitForFinished(10000));
        AppRun next(binary, &first);
        QVERIFY(next.prepare());
        next.start({}, envFile);
        QTRY_VERIFY_WITH_TIMEOUT(connectsTo(name), 60000);
        QCOMPARE(next.process.state(), QProcess::Running);
    }

    // brinka://add from a second launch (a browser's bookmarklet, the
    // desktop's link handler) is taken by the first window, which is not
    // signed in here: a web address waits for the library, anything else
    // is refused at once.
    void addLinksOfALaterLaunchReachTheFirst() {
        const QString binary = qEnvironmentVariable("BRINKA_APP_BINARY");
        if (binary.isEmpty())
            QSKIP("BRINKA_APP_BINARY is not set");
        AppRun first(binary);
        QString envFile;
        QString name;
        QVERIFY(startListening(first, envFile, name));

        const QStringList links{
            QStringLiteral("brinka://add?url=https%3A%2F%2Fexample.com%2Fa&title=A"),
            QStringLiteral("brinka://add?url=javascript%3Aalert(1)")};
        for (const QString& link : links) {
            AppRun second(binary, &first);
            QVERIFY(second.prepare());
            second.start({link}, envFile);
            QVERIFY2(second.process.waitForFinished(60000), "the second launch did not leave");
            QCOMPARE(second.process.exitCode(), 0);
        }
        QByteArray log;
        QTRY_VERIFY2_WITH_TIMEOUT((log += first.process.readAllStandardError())
                                          .count("taking a link of another launch") == 2,
                                  log.constData(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT((log += first.process.readAllStandardError())
                                     .contains("refusing a link to add: not a web address"),
                                 10000);
        // Neither became a page of the router.
        QVERIFY2(!log.contains("for another launch\n") || !log.contains("opening /add"),
                 log.constData());
        QCOMPARE(log.count("refusing a link to add"), 1);
        first.process.kill();
        QVERIFY(first.process.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
