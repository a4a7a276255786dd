/*
 * Exercises the local database's item and collection tables, each test on a new temporary file.
 * Short seeds become models, models become companions, and these are written with an upsert and
 * read back as rows or models to compare. Table calls return tasks that are queued in the order of
 * the calls; settle() waits for one and hands back its result or throws its error. Besides plain
 * storage, the tests pin down sort order, filters, LIKE searches, the split between the writing
 * and the reading connection, a search index that may lag behind, and the handling of damaged
 * files and columns.
 */
#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/sqlite_connection.h"
#include "core/helpers/json_read.h"
#include "modules/collections/data/collections_table.h"
#include "modules/items/data/items_table.h"
#include "support/settle_task.h"
#include "support/temp_storage.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <mutex>

using namespace brinka;
using namespace brinka::testing;

namespace {

// Milliseconds are added after scaling: utc(1709634030, 789) is 1709634030789 ms since the epoch.
// datesKeepWholeSeconds() uses them to show that the fraction is dropped.
QDateTime utc(qint64 secs, int ms = 0) {
    return QDateTime::fromMSecsSinceEpoch(secs * 1000 + ms, Qt::UTC);
}

// A compact description of one item. The constructor's defaults let a test write just what
// matters: {"n-old", 50, false, 1} is an unpinned item of second 50 in collection 1. The arguments
// go by position, so a title needs the pinned flag and the collection before it.
struct ItemSeed {
    ItemSeed(const char* id, std::optional<qint64> createdAt, bool pinned = false,
             std::optional<qint64> collectionId = std::nullopt, const char* title = nullptr,
             const char* description = nullptr, bool deleted = false)
        : id(id), createdAt(createdAt), pinned(pinned), collectionId(collectionId), title(title),
          description(description), deleted(deleted) {}

    // The texts are kept as bare pointers and not copied; that holds for the string literals used
    // here, which live as long as the program.
    const char* id;
    std::optional<qint64> createdAt;
    bool pinned;
    std::optional<qint64> collectionId;
    const char* title;
    const char* description;
    bool deleted;
};

// Whatever the seed leaves out stays unset in the model, so it reaches the table as null and not
// as an empty text or a zero date.
ItemModel makeItem(const ItemSeed& seed) {
    ItemModel item;
    item.id = QString::fromUtf8(seed.id);
    if (seed.createdAt)
        item.createdAt = utc(*seed.createdAt);
    item.isPinned = seed.pinned;
    // The collection carries nothing but its id, which is enough to fill the item's collection
    // column.
    if (seed.collectionId) {
        CollectionModel collection;
        collection.id = seed.collectionId;
        item.collection = collection;
    }
    if (seed.title)
        item.title = QString::fromUtf8(seed.title);
    if (seed.description)
        item.description = QString::fromUtf8(seed.description);
    // The moment is arbitrary; having a deletion date at all is what hides the item from the
    // lists.
    if (seed.deleted)
        item.deletedAt = utc(1000);
    return item;
}

// Goes through the full model, so every column of the row is written, unset ones as null.
// upsertWritesOnlyPresentColumns() builds its companion by hand for that reason.
QList<ItemsTableCompanion> companions(std::initializer_list<ItemSeed> seeds) {
    QList<ItemsTableCompanion> rows;
    for (const auto& seed : seeds)
        rows.append(toCompanion(makeItem(seed)));
    return rows;
}

// Keeps the order of the rows, so comparing the ids also checks how the query sorts.
QStringList idsOf(const QList<ItemRow>& rows) {
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.id);
    return ids;
}

QList<qint64> idsOf(const QList<CollectionRow>& rows) {
    QList<qint64> ids;
    for (const auto& row : rows)
        ids.append(row.id);
    return ids;
}

// The parent is given by id alone, and the name follows from the id: 12 becomes "c12".
CollectionModel makeCollection(qint64 id, std::optional<qint64> parentId, double position,
                               bool pinned = false) {
    CollectionModel collection;
    collection.id = id;
    collection.name = QStringLiteral("c%1").arg(id);
    if (parentId) {
        CollectionModel parent;
        parent.id = parentId;
        collection.parent = parent;
    }
    collection.position = position;
    collection.pinned = pinned;
    return collection;
}

// Collections 1..3 are roots; 11..13 are children of 1; 21 is a child of 2.
QList<CollectionsTableCompanion> collectionTree() {
    // Positions and pins are chosen so that the right order differs from the order of the ids: the
    // roots sort as 2 (pinned), 3 (position 1), 1 (position 2), the children of 1 as 12 (pinned),
    // 13 (position 0), 11 (position 2).
    const QList<CollectionModel> models{
        makeCollection(1, std::nullopt, 2), makeCollection(2, std::nullopt, 5, true),
        makeCollection(3, std::nullopt, 1), makeCollection(11, 1, 2),
        makeCollection(12, 1, 1, true),     makeCollection(13, 1, 0),
        makeCollection(21, 2, 0.5, true),
    };
    QList<CollectionsTableCompanion> rows;
    for (const auto& model : models)
        rows.append(toCompanion(model));
    return rows;
}

} // namespace

// Qt Test calls init() before and cleanup() after every test function and every data row, so no
// row sees what another one stored.
class TestAppDatabase : public QObject {
    Q_OBJECT

private:
    // Owns the temporary folder's database. Non-null only between init() and cleanup(), so db()
    // and path() may be used just within a test.
    std::unique_ptr<TempDatabase> m_storage;

    AppDatabase& db() { return *m_storage->database(); }
    QString path() const { return m_storage->databasePath(); }

private slots:
    void init() { m_storage = std::make_unique<TempDatabase>(); }

    void cleanup() { m_storage.reset(); }

    // The default path inside the folder named by the variable must be the very path the temporary
    // database uses.
    void defaultLocationFollowsDataDirVariable() {
        const QByteArray old = qgetenv("BRINKA_DATA_DIR");
        qputenv("BRINKA_DATA_DIR", m_storage->folder().toUtf8());
        const QString resolved = AppDatabase::defaultFilePath();
        qputenv("BRINKA_DATA_DIR", old);
        QCOMPARE(resolved, path());
    }

    // Creating the database object touches no file. The first job opens it, and even a read
    // creates it. unreadableFileFailsEachOperation() depends on this to plant its own file first.
    void fileIsOpenedOnFirstUse() {
        QVERIFY(!QFile::exists(path()));
        QVERIFY(settle(ItemsTable(db()).getItems()).isEmpty());
        QVERIFY(QFile::exists(path()));
    }

    void itemSurvivesStorage() {
        auto item = makeItem({"full", 1700000000, true, 7, "Title", "Text"});
        CollectionModel parent;
        parent.id = 1;
        parent.name = QStringLiteral("Root");
        // The seed gives the item a collection that has only its id 7; a copy is filled in and put
        // back, so the nested data is stored along with the item.
        auto collection = *item.collection;
        collection.parent = parent;
        collection.breadCrumb = QStringList{QStringLiteral("Root"), QStringLiteral("c7")};
        collection.children = QList<CollectionModel>{makeCollection(8, 7, 1)};
        item.collection = collection;
        item.updatedAt = utc(1700000100);
        item.url = QStringLiteral("https://example.com");
        item.thumbnailUrl = QStringLiteral("u/1.png");
        item.contentType = QStringLiteral("video");
        item.tags = QStringList{QStringLiteral("a"), QStringLiteral("b")};
        item.platform = QStringLiteral("YouTube");
        // An empty list is not the same as no list, and the difference has to survive being
        // stored.
        item.relatedLinks = QStringList{};
        item.color = QStringLiteral("#FF6B6B");

        settle(ItemsTable(db()).upsertItems({toCompanion(item)}));
        const auto rows = settle(ItemsTable(db()).getItems());
        QCOMPARE(rows.size(), 1);
        // The id is also held in a column of its own, taken from the nested collection; filtering
        // by collection works on it.
        QCOMPARE(rows.first().collectionId, std::optional<qint64>(7));
        // Compares whole models, so a field that is lost on the way in or out shows up here.
        QCOMPARE(toItemModel(rows.first()), item);
    }

    // A companion made from a model names every column, so fields the new model leaves unset
    // overwrite the old values with null. Nothing of the first version may shine through.
    void upsertReplacesEveryColumn() {
        auto full = makeItem({"a", 1700000000, true, 7, "Title", "Text"});
        full.updatedAt = utc(1700000001);
        full.url = QStringLiteral("https://example.com");
        full.tags = QStringList{QStringLiteral("t")};
        full.relatedLinks = QStringList{QStringLiteral("https://b.com")};
        full.platform = QStringLiteral("x");
        full.color = QStringLiteral("#000000");
        full.thumbnailUrl = QStringLiteral("thumb");
        full.contentType = QStringLiteral("article");
        settle(ItemsTable(db()).upsertItems({toCompanion(full)}));

        const ItemModel bare = makeItem({"a", std::nullopt});
        settle(ItemsTable(db()).upsertItems({toCompanion(bare)}));

        const auto rows = settle(ItemsTable(db()).getItems());
        QCOMPARE(rows.size(), 1);
        // A default row with just the id: no texts, no dates, not pinned.
        ItemRow expected;
        expected.id = QStringLiteral("a");
        QCOMPARE(rows.first(), expected);
    }

    // The counterpart of the test above: a column that the companion does not mention keeps its
    // stored value, here the description, the collection and the pin.
    void upsertWritesOnlyPresentColumns() {
        settle(
            ItemsTable(db()).upsertItems(companions({{"a", 100, true, 7, "Old title", "Text"}})));
        ItemsTableCompanion titleOnly;
        titleOnly.id = QStringLiteral("a");
        // The value is wrapped in an optional of its own because the field knows three states:
        // absent leaves the column alone, a present null clears it, a present text replaces it.
        titleOnly.title = std::optional(QStringLiteral("New title"));
        settle(ItemsTable(db()).upsertItems({titleOnly}));

        const auto row = settle(ItemsTable(db()).getItems()).value(0);
        QCOMPARE(row.title, std::optional(QStringLiteral("New title")));
        QCOMPARE(row.description, std::optional(QStringLiteral("Text")));
        QCOMPARE(row.collectionId, std::optional<qint64>(7));
        QVERIFY(row.isPinned);
    }

    void failedBatchWritesNothing() {
        settle(
            ItemsTable(db()).upsertItems(companions({{"keep", 100, false, std::nullopt, "old"}})));

        // Two valid rows stand before the broken one, an update and an insert. Without one
        // transaction around the batch, both would be stored by the time it fails.
        auto batch = companions({{"keep", 100, false, std::nullopt, "new"}, {"b", 200}});
        // Built by hand, since toCompanion() refuses a record without an id before the database
        // ever sees it.
        ItemsTableCompanion withoutId; // violates NOT NULL on the key
        withoutId.title = std::optional(QStringLiteral("broken"));
        batch.append(withoutId);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, settle(ItemsTable(db()).upsertItems(batch)));

        const auto rows = settle(ItemsTable(db()).getItems());
        QCOMPARE(idsOf(rows), QStringList{QStringLiteral("keep")});
        QCOMPARE(rows.first().title, std::optional(QStringLiteral("old")));

        // The failed batch left no transaction open behind it.
        settle(ItemsTable(db()).upsertItems(companions({{"c", 300}})));
        // The two are "keep" and "c"; "b" went with the failed batch.
        QCOMPARE(settle(ItemsTable(db()).getItems()).size(), 2);
    }

    void emptyBatchesIssueNoStatement() {
        // Any statement would fail on this file: it claims a newer schema.
        {
            // The block closes this connection before the database under test gets to the file.
            SqliteConnection raw(path());
            raw.setUserVersion(99);
        }
        settle(ItemsTable(db()).upsertItems({}));
        settle(ItemsTable(db()).hardDeleteItems({}));
        settle(CollectionsTable(db()).upsertCollections({}));
        // The control for the three calls above: a real statement does fail on this file, so their
        // success means that none was issued.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, settle(ItemsTable(db()).getItems()));
    }

    // An id that is not in the table is passed over without an error, and the others in the list
    // are still removed.
    void hardDeleteRemovesListedRows() {
        settle(ItemsTable(db()).upsertItems(companions({{"a", 1}, {"b", 2}, {"c", 3}})));
        settle(ItemsTable(db()).hardDeleteItems(
            {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("unknown")}));
        QCOMPARE(idsOf(settle(ItemsTable(db()).getItems())), QStringList{QStringLiteral("b")});
    }

    void jobsRunInIssueOrder() {
        // Nothing is awaited until the end: the jobs are queued by the calls,
        // and a read (on its own connection) sees the writes queued before it.
        auto write = ItemsTable(db()).upsertItems(companions({{"a", 1}, {"b", 2}}));
        auto remove = ItemsTable(db()).hardDeleteItems({QStringLiteral("a")});
        auto read = ItemsTable(db()).getItems();
        // The read is awaited first although it was issued last; its result already lacks "a", so
        // the order of the calls decides and not the order of waiting.
        QCOMPARE(idsOf(settle(std::move(read))), QStringList{QStringLiteral("b")});
        settle(std::move(write));
        settle(std::move(remove));
    }

    // The list's reads have a connection of their own: a job queued after a
    // read does not hold it up, one queued before it does, and a read
    // cannot write.
    void readsWaitOnlyForEarlierJobs() {
        settle(ItemsTable(db()).upsertItems(companions({{"a", 1}, {"b", 2}})));
        // Taken by the test before the blocking job is queued, so that job cannot finish until the
        // test unlocks it.
        std::mutex gate;
        gate.lock();
        auto before = ItemsTable(db()).getFirstItems(std::nullopt, 10);
        // The job holds the mutex by reference, so it has to be over before the mutex goes out of
        // scope; settling it further down sees to that.
        auto blocking = db().run<void>([&gate](SqliteConnection&) {
            const std::lock_guard held(gate); // until the test opens it
        });
        auto after = ItemsTable(db()).getFirstItems(std::nullopt, 10);
        // Completes while the writer is still held up, as it was queued earlier. Newest first: "b"
        // has second 2, "a" second 1.
        QCOMPARE(idsOf(settle(std::move(before)).rows),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        // Gives a read that wrongly ignored the earlier job time to finish, so that the next check
        // would catch it.
        QTest::qWait(50);
        QVERIFY(!after.isReady());
        gate.unlock();
        QCOMPARE(settle(std::move(after)).total, 2);
        settle(std::move(blocking));

        const std::function<void(SqliteConnection&)> write = [](SqliteConnection& c) {
            c.execute(QStringLiteral("DELETE FROM items_table"));
        };
        // The delete is sent through the reading connection, which has to reject it; the total of
        // 2 afterwards shows that both rows are still there.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, settle(db().read<void>(write)));
        QCOMPARE(settle(ItemsTable(db()).getFirstItems(std::nullopt, 10)).total, 2);
    }

    void getItemsFilters_data() {
        QTest::addColumn<std::optional<ItemsFilterModel>>("filter");
        QTest::addColumn<QStringList>("expected");

        // The order used in every list: pinned items first, then the newest first, with an item
        // without a date at the end. The "deleted" item is missing although it is pinned and the
        // newest.
        const QStringList everything{"p-new", "p-old", "n-new", "n-mid", "n-old", "n-nodate"};
        // The model is filled by position as search, parent, category, while the arguments here
        // run the other way round.
        auto filter = [](ItemCategory category, std::optional<qint64> parentId = std::nullopt,
                         std::optional<QString> search = std::nullopt) {
            return std::optional(ItemsFilterModel{search, parentId, category});
        };

        QTest::newRow("no filter") << std::optional<ItemsFilterModel>() << everything;
        QTest::newRow("all") << filter(ItemCategory::All) << everything;
        QTest::newRow("all ignores parent") << filter(ItemCategory::All, 1) << everything;
        QTest::newRow("pinned") << filter(ItemCategory::Pinned) << QStringList{"p-new", "p-old"};
        QTest::newRow("pinned ignores parent")
            << filter(ItemCategory::Pinned, 2) << QStringList{"p-new", "p-old"};
        // Unsorted means without a collection, pinned or not.
        QTest::newRow("unsorted") << filter(ItemCategory::Unsorted)
                                  << QStringList{"p-old", "n-mid"};
        QTest::newRow("unsorted ignores parent")
            << filter(ItemCategory::Unsorted, 1) << QStringList{"p-old", "n-mid"};
        // The "deleted" item is in collection 1 as well and must not appear here either.
        QTest::newRow("collection")
            << filter(ItemCategory::None, 1) << QStringList{"p-new", "n-old"};
        // Without an id there is nothing to narrow the list by, so it is not an empty result.
        QTest::newRow("collection without id is all") << filter(ItemCategory::None) << everything;
        QTest::newRow("empty collection") << filter(ItemCategory::None, 99) << QStringList{};
        QTest::newRow("collection and search")
            << filter(ItemCategory::None, 2, QStringLiteral("beta")) << QStringList{"n-new"};
        QTest::newRow("pinned and search in description")
            << filter(ItemCategory::Pinned, std::nullopt, QStringLiteral("gamma"))
            << QStringList{"p-old"};
        // The optional is set but holds an empty text, which has to act like no search at all.
        QTest::newRow("empty search is no search")
            << filter(ItemCategory::All, std::nullopt, QString()) << everything;
    }

    void getItemsFilters() {
        QFETCH(std::optional<ItemsFilterModel>, filter);
        QFETCH(QStringList, expected);
        // Inserted in mixed order, so a correct result has to come from the query's sorting and
        // not from the order of insertion.
        settle(ItemsTable(db()).upsertItems(companions({
            {"n-old", 50, false, 1},
            {"p-new", 300, true, 1, "alpha"},
            {"n-nodate", std::nullopt, false, 2, "alpha"},
            {"deleted", 500, true, 1, "beta", nullptr, true},
            {"n-mid", 200},
            {"p-old", 100, true, std::nullopt, nullptr, "gamma"},
            {"n-new", 400, false, 2, "beta"},
        })));
        QCOMPARE(idsOf(settle(ItemsTable(db()).getItems(filter))), expected);
    }

    void searchUsesLikePatterns_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // The text is matched anywhere, so "100%" acts as "%100%%" and finds "1000 things" as well
        // as "100% sure".
        QTest::newRow("percent is a wildcard")
            << QStringLiteral("100%") << QStringList{"percent", "thousand"};
        QTest::newRow("underscore is a wildcard")
            << QStringLiteral("a_b") << QStringList{"axb", "underscore"};
        // "untitled" is not found even so: it has neither title nor description, and in SQL a null
        // does not match any pattern.
        QTest::newRow("lone percent matches any text")
            << QStringLiteral("%")
            << QStringList{"axb", "hello", "percent", "thousand", "underscore", "unicode"};
        QTest::newRow("ASCII ignores case") << QStringLiteral("WORLD") << QStringList{"hello"};
        QTest::newRow("description too") << QStringLiteral("hello") << QStringList{"hello"};
        // SQLite's LIKE ignores case for ASCII letters only, so "ü" does not find "Ü".
        QTest::newRow("other letters keep case") << QStringLiteral("ünï") << QStringList{};
        QTest::newRow("same letters match") << QStringLiteral("Ünï") << QStringList{"unicode"};
        // The quote must arrive as data. Were it to end the SQL text, the query would fail instead
        // of finding nothing.
        QTest::newRow("quote is plain text") << QStringLiteral("'") << QStringList{};
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
    }

    void searchUsesLikePatterns() {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        settle(ItemsTable(db()).upsertItems(companions({
            {"percent", 1, false, std::nullopt, "100% sure"},
            {"thousand", 2, false, std::nullopt, "1000 things"},
            {"underscore", 3, false, std::nullopt, "a_b"},
            {"axb", 4, false, std::nullopt, "axb"},
            {"hello", 5, false, std::nullopt, nullptr, "Hello World"},
            {"unicode", 6, false, std::nullopt, "Ünïcode"},
            {"untitled", 7},
        })));
        ItemsFilterModel filter;
        filter.searchQ = search;
        auto ids = idsOf(settle(ItemsTable(db()).getItems(filter)));
        // Sorted by id because this test is about which rows match; the expected lists are
        // therefore alphabetical.
        ids.sort();
        QCOMPARE(ids, expected);
    }

    void datesKeepWholeSeconds_data() {
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QDateTime>("readBack");
        // The fraction is cut off and not rounded: .789 goes down to the whole second.
        QTest::newRow("milliseconds dropped") << utc(1709634030, 789) << utc(1709634030);
        QTest::newRow("whole second") << utc(1709634030) << utc(1709634030);
        // 12:20:30.999 at two hours ahead of UTC is 10:20:30.999 UTC, which is second 1709634030
        // once the fraction is gone.
        QTest::newRow("other offset")
            << QDateTime(QDate(2024, 3, 5), QTime(12, 20, 30, 999), QTimeZone(7200))
            << utc(1709634030);
    }

    void datesKeepWholeSeconds() {
        QFETCH(QDateTime, stored);
        QFETCH(QDateTime, readBack);
        auto item = makeItem({"a", std::nullopt});
        item.createdAt = stored;
        item.updatedAt = stored;
        settle(ItemsTable(db()).upsertItems({toCompanion(item)}));
        auto collection = makeCollection(1, std::nullopt, 0);
        collection.createdAt = stored;
        settle(CollectionsTable(db()).upsertCollections({toCompanion(collection)}));

        const auto row = settle(ItemsTable(db()).getItems()).value(0);
        const auto collectionRow = settle(CollectionsTable(db()).getCollectionById(1));
        QVERIFY(collectionRow);
        for (const auto& date : {row.createdAt, row.updatedAt, collectionRow->createdAt}) {
            QVERIFY(date);
            // QDateTime compares moments, so a local time equals the UTC value for the same
            // instant. The kind of time is checked separately in the next line.
            QCOMPARE(*date, readBack);
            QCOMPARE(date->timeSpec(), Qt::LocalTime);
        }
    }

    void collectionSurvivesStorage() {
        auto collection = makeCollection(5, 1, 2.5, true);
        collection.createdAt = utc(1700000000);
        collection.icon = QStringLiteral("📁");
        collection.path = QList<qint64>{1, 5};
        collection.breadCrumb = QStringList{QStringLiteral("Root"), QStringLiteral("c5")};
        collection.children = QList<CollectionModel>{makeCollection(6, 5, 0)};
        collection.isPublic = true;
        collection.shareToken = QStringLiteral("token");
        settle(CollectionsTable(db()).upsertCollections({toCompanion(collection)}));

        const auto row = settle(CollectionsTable(db()).getCollectionById(5));
        QVERIFY(row);
        QCOMPARE(row->parentId, std::optional<qint64>(1));
        QCOMPARE(toCollectionModel(*row), collection);
        // The child was stored as a part of its parent's row; it does not become a row of its own.
        QVERIFY(!settle(CollectionsTable(db()).getCollectionById(6)));
    }

    void collectionQueriesOrderRows() {
        settle(CollectionsTable(db()).upsertCollections(collectionTree()));
        // No parent id means the roots, not every collection.
        QCOMPARE(idsOf(settle(CollectionsTable(db()).getCollections(std::nullopt))),
                 (QList<qint64>{2, 3, 1}));
        QCOMPARE(idsOf(settle(CollectionsTable(db()).getCollections(1))),
                 (QList<qint64>{12, 13, 11}));
        QCOMPARE(idsOf(settle(CollectionsTable(db()).getCollections(3))), QList<qint64>{});
        // Pinned collections come from all levels and are sorted by position alone: 21 at 0.5, 12
        // at 1, 2 at 5.
        QCOMPARE(idsOf(settle(CollectionsTable(db()).getPinnedCollections())),
                 (QList<qint64>{21, 12, 2}));
    }

    // Deleting goes no further than the one row. Children and items keep pointing at the missing
    // id 1 and can still be listed by it.
    void deleteCollectionLocalLeavesChildrenAndItems() {
        settle(CollectionsTable(db()).upsertCollections(collectionTree()));
        settle(ItemsTable(db()).upsertItems(companions({{"in-1", 1, false, 1}})));

        settle(CollectionsTable(db()).deleteCollectionLocal(1));

        QVERIFY(!settle(CollectionsTable(db()).getCollectionById(1)));
        const auto children = settle(CollectionsTable(db()).getCollections(1));
        QCOMPARE(idsOf(children), (QList<qint64>{12, 13, 11}));
        for (const auto& child : children)
            QCOMPARE(child.parentId, std::optional<qint64>(1));
        ItemsFilterModel inCollection{std::nullopt, 1, ItemCategory::None};
        QCOMPARE(idsOf(settle(ItemsTable(db()).getItems(inCollection))),
                 QStringList{QStringLiteral("in-1")});
    }

    void deleteCollectionsNotIn_data() {
        QTest::addColumn<QList<qint64>>("keep");
        QTest::addColumn<QList<qint64>>("remaining");
        // 99 is not in the table and is not created by being listed. 12 stays although its parent
        // 1 is removed.
        QTest::newRow("keep some") << QList<qint64>{2, 12, 99} << QList<qint64>{2, 12};
        QTest::newRow("keep all") << QList<qint64>{1, 2, 3, 11, 12, 13, 21}
                                  << QList<qint64>{1, 2, 3, 11, 12, 13, 21};
        // An empty list means that nothing is kept, so the whole table is emptied; it is not
        // skipped like an empty batch of upserts.
        QTest::newRow("keep none") << QList<qint64>{} << QList<qint64>{};
    }

    void deleteCollectionsNotIn() {
        QFETCH(QList<qint64>, keep);
        QFETCH(QList<qint64>, remaining);
        settle(CollectionsTable(db()).upsertCollections(collectionTree()));
        settle(CollectionsTable(db()).deleteCollectionsNotIn(keep));
        QList<qint64> ids;
        // Looks up each id of the tree in ascending order, which also finds a row whose parent is
        // gone; the expected lists are ascending too.
        for (qint64 id : {1, 2, 3, 11, 12, 13, 21}) {
            if (settle(CollectionsTable(db()).getCollectionById(id)))
                ids.append(id);
        }
        QCOMPARE(ids, remaining);
    }

    // Both tables are filled first, with pinned and nested collections, so each of the three reads
    // would show a leftover.
    void clearAllEmptiesBothTables() {
        settle(CollectionsTable(db()).upsertCollections(collectionTree()));
        settle(ItemsTable(db()).upsertItems(companions({{"a", 1}, {"b", 2, true, 1}})));
        settle(db().clearAll());
        QVERIFY(settle(ItemsTable(db()).getItems()).isEmpty());
        QVERIFY(settle(CollectionsTable(db()).getCollections(std::nullopt)).isEmpty());
        QVERIFY(settle(CollectionsTable(db()).getPinnedCollections()).isEmpty());
    }

    // Rows stored while the search index waits (a full sync's pages) are
    // found by a search at once, and the index that catches up afterwards,
    // a few rows at a time, agrees with the table row for row.
    void searchFindsRowsTheIndexHasNotTakenYet() {
        ItemsTable items(db());
        settle(items.upsertItems(companions({{"a", 1, false, std::nullopt, "alpha one"},
                                             {"b", 2, false, std::nullopt, "beta"}})));
        // From here on new rows stay out of the index: "a" and "b" lie before the mark, the rows
        // stored next lie behind it.
        settle(items.deferSearchIndex());
        settle(items.upsertItems(companions({{"c", 3, false, std::nullopt, "gamma"},
                                             {"d", 4, false, std::nullopt, "alpha gone"},
                                             {"e", 5, false, std::nullopt, "alpha deleted",
                                              nullptr, true}})));
        // Edits on both sides of the mark.
        settle(items.upsertItems(companions({{"b", 2, false, std::nullopt, "alpha two"},
                                             {"c", 3, false, std::nullopt, "alpha three"}})));
        // "d" goes before it was ever indexed, so the catch-up must not trip over it or bring it
        // back.
        settle(items.hardDeleteItems({QStringLiteral("d")}));
        // Gives -1 if the count returns no row. The statement is handed out by reference, so it is
        // reset here instead of being left in the middle of its result.
        const std::function<qint64(SqliteConnection&)> indexed = [](SqliteConnection& c) {
            auto& count = c.prepare(QStringLiteral("SELECT count(*) FROM items_search"));
            const qint64 n = count.step() ? count.intAt(0) : -1;
            count.reset();
            return n;
        };
        QCOMPARE(settle(db().run(indexed)), 2); // a and b only: the triggers skipped the rest

        // One row at a time; the call returns true as long as there is more to do, so the loop
        // ends when the index has caught up.
        while (settle(items.indexSearchBacklog(1))) {
        }
        const std::function<void(SqliteConnection&)> check = [](SqliteConnection& c) {
            // An insert in form only: SQLite's full-text tables take this as a command to check
            // the index, and the statement fails if they find it inconsistent.
            c.execute(QStringLiteral(
                "INSERT INTO items_search (items_search) VALUES ('integrity-check')"));
        };
        settle(db().run(check));
        // The three are "a", "b" and "c": "d" was removed, and "e", marked as deleted, is not
        // indexed.
        QCOMPARE(settle(db().run(indexed)), 3);
        // The triggers keep the rows stored from now on.
        settle(items.upsertItems(companions({{"f", 6, false, std::nullopt, "alpha four"}})));
        QCOMPARE(settle(db().run(indexed)), 4);

        // A search ahead of the catch-up adds the rows itself. A second
        // deferral (a sync that starts over) keeps the first one's mark.
        settle(items.deferSearchIndex());
        settle(items.upsertItems(companions({{"g", 7, false, std::nullopt, "alpha five"}})));
        settle(items.deferSearchIndex());
        ItemsFilterModel filter;
        filter.searchQ = QStringLiteral("alpha");
        // "g" is found although no catch-up call was made for it. The total counts every match,
        // not just those that fit on the page of 10.
        const auto page = settle(items.getFirstItems(filter, 10));
        QCOMPARE(idsOf(page.rows), (QStringList{"g", "f", "c", "b", "a"}));
        QCOMPARE(page.total, 5);
        filter.searchQ = QStringLiteral("%four%");
        QCOMPARE(idsOf(settle(items.getItems(filter))), QStringList{"f"});
        settle(db().run(check));
        // False means that no backlog is left: the searches above have already taken in the
        // waiting row.
        QVERIFY(!settle(items.indexSearchBacklog(0)));
    }

    // The mirror writes ahead into "-wal": a removal takes the log and the
    // shared-memory index with the file, so nothing comes back of it.
    void removingTheFileTakesItsLog() {
        const QString file = m_storage->filePath(QStringLiteral("other.sqlite"));
        {
            // The block ends the database's life, and with it its connections, before the files
            // are removed.
            AppDatabase database(file, mirrorSchema());
            settle(ItemsTable(database).upsertItems(companions({{"a", 1}})));
            QVERIFY(QFile::exists(file + QStringLiteral("-wal")));
        }
        // A database that logs to "-wal" does not leave this file, so an empty one is planted to
        // check that the removal takes it too.
        QFile(file + QStringLiteral("-journal")).open(QIODevice::WriteOnly);
        QVERIFY(SqliteConnection::removeFiles(file));
        // The empty suffix stands for the database file itself.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QVERIFY2(!QFile::exists(file + QLatin1String(suffix)), suffix);
        // Opening the same path again has to give a new, empty database; the row "a" would show
        // that something was replayed.
        AppDatabase again(file, mirrorSchema());
        QVERIFY(settle(ItemsTable(again).getItems()).isEmpty());
    }

    void unreadableFileFailsEachOperation() {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes that do not begin with SQLite's file header, so opening the file as a
        // database fails.
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, settle(ItemsTable(db()).getItems()));
        // A second operation, of another kind, has to report the error as well; the first failure
        // does not use it up.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, settle(db().clearAll()));
    }

    void damagedJsonColumnFailsConversion_data() {
        QTest::addColumn<ItemRow>("row");
        ItemRow notJson;
        // The closing bracket is missing, so the text cannot be parsed at all. The rows after it
        // hold valid JSON of the wrong kind: an object for a list, a list for an object, numbers
        // for texts.
        notJson.tagsJson = QStringLiteral("[\"a\"");
        QTest::newRow("tags not JSON") << notJson;
        ItemRow tagsObject;
        tagsObject.tagsJson = QStringLiteral("{}");
        QTest::newRow("tags not a list") << tagsObject;
        ItemRow collectionList;
        collectionList.collectionJson = QStringLiteral("[1]");
        QTest::newRow("collection not an object") << collectionList;
        ItemRow links;
        links.relatedLinksJson = QStringLiteral("[1, 2]");
        QTest::newRow("links not texts") << links;
    }

    // Works on rows made by hand, without the database: the error belongs to the conversion, and
    // damaged data must not quietly turn into an empty field.
    void damagedJsonColumnFailsConversion() {
        QFETCH(ItemRow, row);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, toItemModel(row));
    }

    // Stops such a record before any job is queued, with another error type than the DatabaseError
    // that a hand-made companion without an id causes in failedBatchWritesNothing().
    void recordsWithoutIdCannotBeStored() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, toCompanion(ItemModel{}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, toCompanion(CollectionModel{}));
    }
};

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_app_database.moc"
