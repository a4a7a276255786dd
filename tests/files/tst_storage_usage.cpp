// The storage indicator's figures and colour bands, and the account views'
// view of the registered profile.

#include "modules/auth/data/profile_store.h"
#include "modules/profile_settings/logic/profile_info.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace brinka;
using storage_usage::Band;

class TestStorageUsage : public QObject {
    Q_OBJECT
private slots:
    // The bounds belong to the lower band where they are tested: 0.25 is still Green and 0.5 still
    // Amber. The band travels as an int, so a failed comparison prints its number.
    void bands_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("band");
        QTest::newRow("empty") << 0.0 << int(Band::Green);
        QTest::newRow("a quarter") << 0.25 << int(Band::Green);
        QTest::newRow("just above a quarter") << 0.2501 << int(Band::Amber);
        QTest::newRow("half") << 0.5 << int(Band::Amber);
        QTest::newRow("seventy") << 0.7 << int(Band::Orange);
        QTest::newRow("eighty") << 0.8 << int(Band::Orange);
        QTest::newRow("ninety") << 0.9 << int(Band::Danger);
        QTest::newRow("full") << 1.0 << int(Band::Danger);
        // NaN compares false with every bound, so it needs a row of its own; the expected band is
        // the most severe one.
        QTest::newRow("undefined") << double(NAN) << int(Band::Danger);
    }
    void bands() {
        QFETCH(double, fraction);
        QFETCH(int, band);
        QCOMPARE(int(storage_usage::bandFor(fraction)), band);
    }

    void figures() {
        // Without usage data the text falls back to a quota of 50 MB.
        QCOMPARE(storage_usage::usageText(std::nullopt), QStringLiteral("0 MB / 50 MB"));
        QCOMPARE(storage_usage::usageText(StorageUsage{10, 3, 50, std::nullopt}),
                 QStringLiteral("10.00 MB / 50 MB"));
        // The used amount is rounded to two decimals, while the quota keeps only the digits it
        // needs: 1.23456 gives 1.23, and 100.5 stays 100.5.
        QCOMPARE(storage_usage::usageText(StorageUsage{1.23456, 1, 100.5, std::nullopt}),
                 QStringLiteral("1.23 MB / 100.5 MB"));
        QCOMPARE(storage_usage::barValue(std::nullopt), 0.0);
        QCOMPARE(storage_usage::barValue(StorageUsage{10, 0, 50, std::nullopt}), 0.2);
        // The bar is capped: 60 of 50 would be 1.2 but gives 1.0. A quota of zero gives an empty
        // bar instead of a division by zero.
        QCOMPARE(storage_usage::barValue(StorageUsage{60, 0, 50, std::nullopt}), 1.0);
        QCOMPARE(storage_usage::barValue(StorageUsage{1, 0, 0, std::nullopt}), 0.0);
    }

    void followsTheRegisteredProfile() {
        clearProfile();
        ProfileInfo info;
        QCOMPARE(info.initial(), QStringLiteral("B"));
        QCOMPARE(info.usageText(), QStringLiteral("0 MB / 50 MB"));
        QSignalSpy changes(&info, &ProfileInfo::changed);
        UserModel user;
        user.id = QStringLiteral("u");
        // A lower-case letter outside ASCII checks that the initial is upper-cased by Unicode
        // rules.
        user.fullName = QStringLiteral("ömer Lee");
        user.storageUsage = StorageUsage{45, 0, 50, std::nullopt};
        registerProfile(user);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(info.initial(), QStringLiteral("Ö"));
        QCOMPARE(info.usageText(), QStringLiteral("45.00 MB / 50 MB"));
        // 45 of 50 is 0.9, which falls in the Danger band.
        QCOMPARE(info.usageBand(), int(ProfileInfo::Danger));
        QCOMPARE(info.usageFraction(), 0.9);
        clearProfile();
        // Clearing must notify as well, and the figures then return to their state without a
        // profile.
        QCOMPARE(changes.size(), 2);
        QVERIFY(!info.hasProfile());
        QCOMPARE(info.usageBand(), int(ProfileInfo::Green));
    }
};

QTEST_GUILESS_MAIN(TestStorageUsage)
#include "tst_storage_usage.moc"
