// The rules behind the collection views: what the add field and the edit
// dialog accept, the emoji table's search and recent picks, and the watch
// for a tap outside an inline field.

#include "core/services/cache/cache_helper.h"
#include "modules/collections/logic/collection_forms.h"
#include "modules/collections/logic/emoji_catalog.h"
#include "modules/collections/view/outside_tap_watcher.h"
#include "support/temp_storage.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace brinka;

// Checks the rules behind the collection views: which names the edit dialog and the add field
// accept, how the emoji search matches, how recent picks are ordered, stored and capped, and which
// clicks count as outside a field. A slot ending in _data fills a table, and the slot of the same
// name then runs once for each row. The emoji tests share one stored preference, so it is removed
// before each run. The last test drives a real window and delivers posted events by hand before it
// counts reports.
class TestCollectionViewHelpers : public QObject {
    Q_OBJECT

private:
    // Held as a member so that it lives through all the test functions and not just through
    // initTestCase.
    std::unique_ptr<testing::TempPreferences> m_prefs;

private slots:
    void initTestCase() { m_prefs = std::make_unique<testing::TempPreferences>(); }
    // Qt Test calls this before each test function and each data row. Recent picks outlive the
    // catalog that remembered them, so without the removal one test would see the picks of
    // another.
    void init() { CacheHelper::removeData(QString::fromLatin1(EmojiCatalog::recentKey)); }

    void editResult_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QVariant>("expected");
        // A refusal is a variant holding nullptr, for which isNull() is true; the test branches on
        // that.
        const QVariant refused = QVariant::fromValue(nullptr);
        QTest::newRow("three spaces") << QStringLiteral("   ") << QString() << refused;
        // An emoji does not make up for a missing name.
        QTest::newRow("empty with emoji") << QString() << QStringLiteral("🐶") << refused;
        QTest::newRow("tabs and newline") << QStringLiteral("\t\n ") << QString() << refused;
        // The outer spaces are cut, so "  Trips " becomes "Trips". Without an emoji the map has no
        // icon key at all, rather than one with an empty text.
        QTest::newRow("trimmed, no emoji")
            << QStringLiteral("  Trips ") << QString()
            << QVariant(QVariantMap{{QStringLiteral("name"), QStringLiteral("Trips")}});
        QTest::newRow("with emoji")
            << QStringLiteral("Dogs") << QStringLiteral("🐶")
            << QVariant(QVariantMap{{QStringLiteral("name"), QStringLiteral("Dogs")},
                                    {QStringLiteral("icon"), QStringLiteral("🐶")}});
    }
    void editResult() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QVariant, expected);
        const QVariant result = CollectionForms::editResult(name, icon);
        // Null is checked on its own because toMap() turns a null variant into an empty map, which
        // would hide the difference between a refusal and an empty result.
        if (expected.isNull()) {
            QVERIFY(result.isNull());
        } else {
            QCOMPARE(result.toMap(), expected.toMap());
        }
    }

    // The add field is looser than the edit dialog: three spaces pass here, while editResult
    // refuses the same text.
    void addFieldTakesAnyNonEmptyName() {
        QVERIFY(CollectionForms::canAddName(QStringLiteral("   ")));
        QVERIFY(CollectionForms::canAddName(QStringLiteral("a")));
        QVERIFY(!CollectionForms::canAddName(QString()));
    }

    void searchMatchesWordStarts_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("excludes");
        QTest::newRow("word start")
            << QStringLiteral("hea") << QStringLiteral("❤️") << QStringLiteral("🐶");
        // Outer spaces and letter case do not count, so "  DOG " still finds the dog.
        QTest::newRow("case and spaces")
            << QStringLiteral("  DOG ") << QStringLiteral("🐶") << QStringLiteral("🐱");
        // The words are joined by "and": the red heart fits "heart" but not "green", so it has to
        // stay out.
        QTest::newRow("every word must match")
            << QStringLiteral("green heart") << QStringLiteral("💚") << QStringLiteral("❤️");
        // "art" also stands inside "heart", yet the heart must not be found, as a match has to
        // begin where a word begins.
        QTest::newRow("not inside a word")
            << QStringLiteral("art") << QStringLiteral("🎨") << QStringLiteral("❤️");
    }
    void searchMatchesWordStarts() {
        QFETCH(QString, query);
        QFETCH(QString, contains);
        QFETCH(QString, excludes);
        EmojiCatalog catalog;
        const QStringList found = catalog.search(query);
        // On a miss the message lists what the search did find.
        QVERIFY2(found.contains(contains), qPrintable(found.join(QLatin1Char(' '))));
        QVERIFY(!found.contains(excludes));
    }

    // A query of nothing but spaces gives an empty list and not the whole table, and so does a
    // category key that does not exist.
    void blankSearchAndUnknownCategoryFindNothing() {
        EmojiCatalog catalog;
        QVERIFY(catalog.search(QStringLiteral("   ")).isEmpty());
        QVERIFY(catalog.emojisOf(QStringLiteral("nope")).isEmpty());
        // Every category listed has emojis.
        for (const auto& category : catalog.categories())
            QVERIFY(!catalog.emojisOf(category.toMap().value(QStringLiteral("key")).toString())
                         .isEmpty());
    }

    // The inner block destroys the first catalog before the second one is made, so the picks have
    // to outlive the object that remembered them.
    void recentPicksComeFirstOnceAndAreKept() {
        {
            EmojiCatalog catalog;
            QSignalSpy changed(&catalog, &EmojiCatalog::recentChanged);
            catalog.remember(QStringLiteral("🐶"));
            catalog.remember(QStringLiteral("🍕"));
            // The dog is already in the list, so this pick moves it to the front instead of adding
            // it twice: pizza, dog becomes dog, pizza.
            catalog.remember(QStringLiteral("🐶"));
            QCOMPARE(catalog.recent(), (QStringList{QStringLiteral("🐶"), QStringLiteral("🍕")}));
            // Picking the newest one again changes nothing.
            catalog.remember(QStringLiteral("🐶"));
            QCOMPARE(changed.count(), 3);
        }
        // A new catalog (the next run) reads them back.
        EmojiCatalog later;
        QCOMPARE(later.recent(), (QStringList{QStringLiteral("🐶"), QStringLiteral("🍕")}));
    }

    void recentPicksAreCapped() {
        EmojiCatalog catalog;
        const QStringList all = catalog.emojisOf(QStringLiteral("food"));
        // The category must hold more emojis than the limit, or the loop would never reach the cap
        // and the test would prove nothing.
        QVERIFY(all.size() > EmojiCatalog::recentLimit);
        for (const auto& emoji : all)
            catalog.remember(emoji);
        QCOMPARE(catalog.recent().size(), EmojiCatalog::recentLimit);
        // The emoji remembered last stands first, so the cap drops older picks and not the new
        // one.
        QCOMPARE(catalog.recent().first(), all.last());
    }

    void damagedRecentPreferenceReadsAsNone_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("not json") << QVariant(QStringLiteral("🐶,🍕"));
        QTest::newRow("an object") << QVariant(QStringLiteral("{\"a\":1}"));
        QTest::newRow("a number") << QVariant(qint64(7));
    }
    void damagedRecentPreferenceReadsAsNone() {
        QFETCH(QVariant, stored);
        // Stored before the catalog is made, so it does not matter when the catalog reads it.
        CacheHelper::saveData(QString::fromLatin1(EmojiCatalog::recentKey), stored);
        EmojiCatalog catalog;
        QVERIFY(catalog.recent().isEmpty());
        catalog.remember(QStringLiteral("🐶"));
        // Damage must not block later picks: the new one replaces the stored value, and a fresh
        // catalog reads back just that pick.
        QCOMPARE(EmojiCatalog().recent(), QStringList{QStringLiteral("🐶")});
    }

    void onlyTapsOutsideAreReported() {
        QQuickWindow window;
        window.resize(300, 300);
        // The content item as parent puts the field into the window's scene and deletes it
        // together with the window.
        auto* field = new QQuickItem(window.contentItem());
        // The field covers x 10 to 110 and y 10 to 50, the other item 150 to 250 both ways. So
        // (20, 20) hits the field and (200, 200) lies outside it.
        field->setSize(QSizeF(100, 40));
        field->setPosition(QPointF(10, 10));
        auto* elsewhere = new QQuickItem(window.contentItem());
        elsewhere->setSize(QSizeF(100, 100));
        elsewhere->setPosition(QPointF(150, 150));
        // This item takes the left button itself, so the test also shows that a tap is reported
        // when another item wants it.
        elsewhere->setAcceptedMouseButtons(Qt::LeftButton);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Declared after the window and so destroyed before it, while the target still exists.
        OutsideTapWatcher watcher;
        watcher.setTarget(field);
        QSignalSpy outside(&watcher, &OutsideTapWatcher::tappedOutside);

        // A press reaches the watcher as it is sent, and the watcher posts
        // its report: once the posted events are delivered, a report made
        // has arrived.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 20));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(outside.count(), 0);

        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 200));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(outside.count(), 1);

        // Hidden or inactive, it reports nothing.
        watcher.setActive(false);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 200));
        // Switched on again before the field is hidden, so that the next click tests the hidden
        // field alone.
        watcher.setActive(true);
        field->setVisible(false);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 200));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(outside.count(), 1);
    }
};

// The window needs a GUI application, which the guiless macro would not create.
QTEST_MAIN(TestCollectionViewHelpers)
#include "tst_collection_view_helpers.moc"
