// When an open app asks for a delta: the connection coming back, the window
// active again after a while away, the interval while active; and when not.

#include "core/services/sync/sync_scheduler.h"

#include <QSignalSpy>
#include <QTest>

using namespace brinka;
using namespace std::chrono_literals;

// Time and connection are simulated: each test calls the scheduler's own entry points and then
// reads from m_runs how often the callback fired.
class TestSyncScheduler : public QObject {
    Q_OBJECT

private:
    // Moves on only when a test adds to it, so the time spent away is exact and nothing has to
    // wait.
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
    int m_runs = 0;

    // The callback and the clock both capture this, so the scheduler must not outlive the fixture;
    // the tests keep it in a local.
    std::unique_ptr<SyncScheduler> make() {
        auto scheduler = std::make_unique<SyncScheduler>([this] { ++m_runs; });
        scheduler->setClock([this] { return m_now; });
        return scheduler;
    }

private slots:
    // One fixture object serves all tests and data rows, so the count has to start again each
    // time. The clock can run on, as only differences matter.
    void init() { m_runs = 0; }

    void theConnectionComingBackSyncsOnce() {
        auto scheduler = make();
        scheduler->connectivityChanged(true); // connected all along: nothing came back
        QCOMPARE(m_runs, 0);
        scheduler->connectivityChanged(false);
        QCOMPARE(m_runs, 0);
        scheduler->connectivityChanged(true);
        QCOMPARE(m_runs, 1);
    }

    void comingBackToTheWindow_data() {
        QTest::addColumn<int>("awaySeconds");
        QTest::addColumn<int>("runs");
        QTest::newRow("a glance away") << 30 << 0;
        // Exactly 60 seconds is already long enough. The hour row shows that a longer absence
        // still gives one run, not one per minute missed.
        QTest::newRow("a minute away") << 60 << 1;
        QTest::newRow("an hour away") << 3600 << 1;
    }

    void comingBackToTheWindow() {
        QFETCH(int, awaySeconds);
        QFETCH(int, runs);
        auto scheduler = make();
        scheduler->applicationStateChanged(Qt::ApplicationInactive);
        m_now += std::chrono::seconds(awaySeconds);
        scheduler->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(m_runs, runs);
    }

    void theIntervalRunsOnlyWhileActive() {
        auto scheduler = make();
        QVERIFY(scheduler->intervalRunning());
        scheduler->intervalElapsed();
        QCOMPARE(m_runs, 1);
        scheduler->applicationStateChanged(Qt::ApplicationHidden);
        QVERIFY(!scheduler->intervalRunning());
        scheduler->intervalElapsed(); // a tick that was already queued
        QCOMPARE(m_runs, 1);
        scheduler->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(scheduler->intervalRunning());
    }

    void offlineNothingIsAskedFor() {
        auto scheduler = make();
        QSignalSpy requested(scheduler.get(), &SyncScheduler::deltaRequested);
        scheduler->connectivityChanged(false);
        scheduler->intervalElapsed();
        scheduler->applicationStateChanged(Qt::ApplicationInactive);
        // Ten minutes would sync if connected, so only the lost connection accounts for zero runs.
        m_now += 10min;
        scheduler->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(m_runs, 0);
        QCOMPARE(requested.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncScheduler)
#include "tst_sync_scheduler.moc"
