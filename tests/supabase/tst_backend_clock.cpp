// The backend's clock as the Date headers of the answers tell it: a device
// whose clock agrees keeps its own time exactly, one that is off is put
// right to within a second, and a clock set meanwhile starts the estimate
// again.

#include "core/supabase/backend_clock.h"

#include <QTest>

using namespace brinka;

namespace {

const QDateTime kBackendNow = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);

// The Date header the backend writes at `at`: whole seconds.
QDateTime dateHeader(const QDateTime& at) {
    return QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC);
}

// An answer the backend wrote at `backendAt`, asked `roundTripMs` before it
// arrived, on a device whose clock is `skewMs` ahead of the backend's.
void answer(BackendClock& clock, const QDateTime& backendAt, qint64 skewMs,
            qint64 roundTripMs = 40) {
    const QDateTime deviceAt = backendAt.addMSecs(skewMs);
    clock.observe(deviceAt.addMSecs(-roundTripMs / 2), deviceAt.addMSecs(roundTripMs / 2),
                  dateHeader(backendAt));
}

} // namespace

class TestBackendClock : public QObject {
    Q_OBJECT

private slots:
    void theOffsetIsTheSmallestTheAnswersAllow_data() {
        QTest::addColumn<qint64>("skewMs");
        QTest::addColumn<qint64>("answeredAtMs"); // into the backend's second
        QTest::newRow("right clock, early in the second") << qint64(0) << qint64(30);
        QTest::newRow("right clock, late in the second") << qint64(0) << qint64(970);
        QTest::newRow("2 h ahead") << qint64(7'200'000) << qint64(500);
        QTest::newRow("2 h behind") << qint64(-7'200'000) << qint64(120);
        QTest::newRow("3 s ahead") << qint64(3'000) << qint64(800);
    }

    void theOffsetIsTheSmallestTheAnswersAllow() {
        QFETCH(qint64, skewMs);
        QFETCH(qint64, answeredAtMs);
        BackendClock clock;
        QVERIFY(!clock.offsetMs());
        answer(clock, kBackendNow.addMSecs(answeredAtMs), skewMs);
        QVERIFY(clock.offsetMs());
        const qint64 error = *clock.offsetMs() + skewMs; // the corrected time's error
        if (skewMs == 0)
            QCOMPARE(error, 0);
        QVERIFY2(std::abs(error) <= 1'040, qPrintable(QString::number(error)));
        // More answers narrow it.
        for (int i = 1; i <= 10; ++i)
            answer(clock, kBackendNow.addMSecs(answeredAtMs + i * 1'093), skewMs);
        const qint64 narrowed = *clock.offsetMs() + skewMs;
        QVERIFY2(std::abs(narrowed) <= 200, qPrintable(QString::number(narrowed)));
    }

    void aClockSetMeanwhileStartsAgain() {
        BackendClock clock;
        for (int i = 0; i < 5; ++i)
            answer(clock, kBackendNow.addMSecs(i * 1'300), 7'200'000);
        QVERIFY(std::abs(*clock.offsetMs() + 7'200'000) <= 1'040);
        // The user put the clock right: the next answer tells the new offset.
        answer(clock, kBackendNow.addSecs(60), 0);
        QCOMPARE(*clock.offsetMs(), 0);
    }

    void timesAreCorrectedOnTheDevicesClock() {
        BackendClock clock;
        QDateTime deviceNow = kBackendNow.addSecs(-7200);
        clock.setDeviceClock([&] { return deviceNow; });
        QCOMPARE(clock.now(), deviceNow); // nothing known: the device's own time
        answer(clock, kBackendNow.addMSecs(500), -7'200'000);
        QVERIFY(std::abs(clock.now().msecsTo(kBackendNow)) <= 1'040);
        // An answer without a Date header tells nothing.
        const auto before = clock.offsetMs();
        clock.observe(deviceNow, deviceNow, QDateTime());
        QCOMPARE(clock.offsetMs(), before);
    }
};

QTEST_GUILESS_MAIN(TestBackendClock)
#include "tst_backend_clock.moc"
