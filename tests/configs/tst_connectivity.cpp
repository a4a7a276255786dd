// How connectivity reports become the configuration state.

#include "core/services/configs/logic/configs_cubit.h"

#include <QNetworkInformation>
#include <QSignalSpy>
#include <QtTest>
#include <stdexcept>

using namespace brinka;

namespace {

// A monitor whose answers the test scripts.
class ScriptedMonitor : public ConnectivityMonitor {
public:
    // Both switches start off, so by default subscribing works and a check answers wifi. A test
    // may flip them between two calls on the same fixture.
    bool failSubscribe = false;
    bool failCheck = false;
    QList<ConnectionKind> checkAnswer{ConnectionKind::wifi};
    // Raised before check() can throw, so failed checks are counted too.
    int checks = 0;

    // Throwing here plays a stream that cannot be opened at all, while fail() plays one that
    // breaks later.
    void subscribe() override {
        if (failSubscribe)
            throw std::runtime_error("no stream");
    }
    void unsubscribe() override {}
    QList<ConnectionKind> check() override {
        ++checks;
        if (failCheck)
            throw std::runtime_error("no answer");
        return checkAnswer;
    }
    // The tests read the state right after this call without running an event loop, so the cubit
    // has to handle the signal directly.
    void report(QList<ConnectionKind> kinds) { emit changed(kinds); }
    void fail(const QString& message) { emit streamError(message); }
};

struct Fixture {
    // The cubit takes ownership through the unique_ptr, and this raw pointer only steers the
    // monitor, so it must not be deleted here. It has to stay declared before the cubit, whose
    // initialiser reads it.
    ScriptedMonitor* monitor = new ScriptedMonitor;
    ConfigsCubit cubit{nullptr, std::unique_ptr<ConnectivityMonitor>(monitor),
                       QStringLiteral("1.0.0")};
};

} // namespace

// Checks how ConfigsCubit turns connectivity reports into an InternetState. The mapping is tested
// by itself through stateFor, then through a scripted monitor that reports, refuses the
// subscription or breaks later. The last test uses the platform's monitor, whose outcome depends
// on the machine, and so accepts more than one.
class TestConnectivity : public QObject {
    Q_OBJECT

private slots:
    void kindsMapToState_data() {
        QTest::addColumn<QList<ConnectionKind>>("kinds");
        QTest::addColumn<InternetState>("expected");
        QTest::newRow("wifi") << QList{ConnectionKind::wifi} << InternetState::connected;
        QTest::newRow("ethernet") << QList{ConnectionKind::ethernet} << InternetState::connected;
        // One usable kind is enough: mobile makes this connected, although bluetooth alone does
        // not.
        QTest::newRow("bluetooth and mobile")
            << QList{ConnectionKind::bluetooth, ConnectionKind::mobile} << InternetState::connected;
        QTest::newRow("vpn only") << QList{ConnectionKind::vpn} << InternetState::notConnected;
        QTest::newRow("bluetooth only")
            << QList{ConnectionKind::bluetooth} << InternetState::notConnected;
        QTest::newRow("none") << QList{ConnectionKind::none} << InternetState::notConnected;
        // No kinds at all is treated like none.
        QTest::newRow("empty") << QList<ConnectionKind>{} << InternetState::notConnected;
    }

    void kindsMapToState() {
        QFETCH(QList<ConnectionKind>, kinds);
        QFETCH(InternetState, expected);
        QCOMPARE(ConfigsCubit::stateFor(kinds), expected);
    }

    void reportsArePublishedOnlyWhenTheyChangeTheState() {
        Fixture f;
        QSignalSpy changes(&f.cubit, &ConfigsCubit::internetStateChanged);
        f.cubit.monitoringInternetState();
        // Subscribing asks nothing: the state waits for the first report.
        QCOMPARE(f.monitor->checks, 0);
        QCOMPARE(f.cubit.internetState(), InternetState::initial);
        // Not known yet counts as online: nothing is refused on a guess.
        QVERIFY(f.cubit.isConnected());
        f.monitor->report({ConnectionKind::wifi});
        f.monitor->report({ConnectionKind::ethernet});
        f.monitor->report({ConnectionKind::none});
        QCOMPARE(f.cubit.internetState(), InternetState::notConnected);
        QVERIFY(!f.cubit.isConnected());
        // Three reports give two signals: wifi moves initial to connected, ethernet maps to
        // connected again and stays silent, and none moves to notConnected.
        QCOMPARE(changes.size(), 2);
    }

    void failuresFallBackToAOneOffCheck() {
        Fixture f;
        f.monitor->failSubscribe = true;
        f.monitor->checkAnswer = {ConnectionKind::vpn};
        // Has to be announced before the call that logs it. Qt Test fails the test if the message
        // never comes, so this checks the text as well.
        QTest::ignoreMessage(QtDebugMsg, "Connectivity stream listener sync error: no stream");
        f.cubit.monitoringInternetState();
        QCOMPARE(f.monitor->checks, 1);
        // The check answered vpn alone, which maps to notConnected, so the state comes from that
        // answer and not from the failure.
        QCOMPARE(f.cubit.internetState(), InternetState::notConnected);

        f.monitor->failCheck = true;
        QTest::ignoreMessage(QtDebugMsg, "Connectivity stream error: lost");
        QTest::ignoreMessage(QtDebugMsg, "Connectivity check error: no answer");
        // The lost stream leads to another check, which now throws, hence the two messages
        // announced above.
        f.monitor->fail(QStringLiteral("lost"));
        // A check that cannot answer assumes a connection.
        QCOMPARE(f.cubit.internetState(), InternetState::connected);
    }

    void platformMonitorWithoutBackendStillEndsConnectedOrKnown() {
        // Where the platform has no network information backend, the error
        // path runs and the app treats itself as online.
        ConfigsCubit cubit(nullptr, std::make_unique<PlatformConnectivityMonitor>(),
                           QStringLiteral("1.0.0"));
        cubit.monitoringInternetState();
        // With a backend loaded the first report may still be on its way, so the state may stay
        // initial; without one it has to become known.
        QTRY_VERIFY(cubit.internetState() != InternetState::initial ||
                    QNetworkInformation::instance());
    }
};

QTEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
