/*
 * Checks the local item store against a temporary database: which items are written, in what order
 * they come back, how text search answers, and what deletes and clears leave behind. Each test
 * writes through the data source, waits for the task with settle, then reads back through the same
 * source. The search tests are differential: a fixture of mixed text is stored, and the result of
 * the filter is compared with a plain SQL scan run on the same database. Storage and source are
 * rebuilt around each test, so no rows carry over.
 */
#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "support/settle_task.h"
#include "support/temp_storage.h"

#include <QTest>

using namespace brinka;
using namespace brinka::testing;

namespace {

// Passing null for id leaves model.id unset, which is how the tests make an item that has not been
// saved. The tag and the collection are the same for each item, so a whole-model comparison also
// covers how those nested values are stored and read.
ItemModel item(const char* id, qint64 createdSecs, const char* title) {
    ItemModel model;
    if (id)
        model.id = QString::fromUtf8(id);
    model.createdAt = QDateTime::fromSecsSinceEpoch(createdSecs, Qt::UTC);
    model.title = QString::fromUtf8(title);
    model.tags = QStringList{QStringLiteral("tag")};
    CollectionModel collection;
    collection.id = 3;
    collection.name = QStringLiteral("Three");
    model.collection = collection;
    return model;
}

// Rows with every kind of text a search meets.
QList<ItemModel> searchFixture() {
    struct Row {
        const char* title;
        const char* description;
        const char* url;
        QStringList tags;
        const char* platform;
    };
    const Row rows[] = {
        {"Hello World", "A greeting", "https://a.test/1", {}, nullptr},
        {"hello-world tutorials", "Learn C++ the long way", "https://a.test/2", {"c++"}, nullptr},
        {"مرحبا بالعالم", "تحية للجميع", "https://ar.test/", {"تحية"}, nullptr},
        {"Fox 🦊 facts", nullptr, "https://fox.test/", {}, nullptr},
        {"Percent 100% sure", "he said \"quoted\"", "https://p.test/", {}, nullptr},
        {"Bob's page", nullptr, "https://example.org/bob", {"recipes", "baking"}, "YouTube"},
        {nullptr, nullptr, "https://hallo.de/x", {}, nullptr},
        {"ÉCOLE d'été", "Ölçü", "https://e.test/", {}, nullptr},
        {"h_llo underscore", "50%", "https://u.test/", {}, "Blog"},
    };
    // Ids run from 1 in the order of the rows and the creation times rise with them, so
    // newest-first order is the reverse of the table: row 9, made at 1009, comes before row 1,
    // made at 1001.
    QList<ItemModel> items;
    int id = 0;
    for (const auto& row : rows) {
        ++id;
        ItemModel model;
        model.id = QString::number(id);
        model.createdAt = QDateTime::fromSecsSinceEpoch(1000 + id, Qt::UTC);
        // A null in the table leaves the optional field unset instead of setting it to an empty
        // string, so the search also meets rows that lack a title, description or platform.
        if (row.title)
            model.title = QString::fromUtf8(row.title);
        if (row.description)
            model.description = QString::fromUtf8(row.description);
        model.url = QString::fromUtf8(row.url);
        model.tags = row.tags;
        if (row.platform)
            model.platform = QString::fromUtf8(row.platform);
        items.append(model);
    }
    return items;
}

// The plain LIKE over every text a search looks at, row by row: what the
// indexed search must answer.
QStringList likeScan(SqliteConnection& connection, const QString& query) {
    // The single parameter ?1 serves all five comparisons, and tags are unpacked from their JSON
    // so that each is matched alone. The ordering is part of the expected answer: pinned first,
    // then newest, with the id settling ties.
    auto& statement = connection.prepare(QStringLiteral(
        "SELECT id FROM items_table WHERE title LIKE ?1 OR description LIKE ?1 OR url LIKE ?1 "
        "OR platform LIKE ?1 OR EXISTS (SELECT 1 FROM json_each(tags_json) WHERE value LIKE ?1) "
        "ORDER BY is_pinned DESC, created_at DESC, id DESC"));
    // The query is not escaped, so % and _ typed by the user stay wildcards: h_llo becomes %h_llo%
    // and matches both hello and hallo.
    statement.bindText(1, u'%' + query + u'%');
    QStringList ids;
    while (statement.step())
        ids.append(statement.textAt(0));
    // The statement is only borrowed by reference from the connection, so it is reset after the
    // last row and not left in the middle of its run.
    statement.reset();
    return ids;
}

} // namespace

class TestItemLocalDataSource : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDatabase> m_storage;
    std::unique_ptr<ItemLocalDataSource> m_source;

private slots:
    // Qt Test calls this before each test function and again before each data row, so every search
    // query starts from an empty database.
    void init() {
        m_storage = std::make_unique<TempDatabase>();
        m_source = std::make_unique<ItemLocalDataSource>(m_storage->database());
    }

    void cleanup() {
        // The source was built on the storage's database, so it has to go first; the reverse order
        // would leave it with a database that no longer exists.
        m_source.reset();
        m_storage.reset();
    }

    void storesItemsWithIdAndReadsThemBack() {
        const auto older = item("1", 100, "Older");
        const auto newer = item("2", 200, "Newer");
        // The item without an id sits between two valid ones and has the latest time. If it were
        // stored it would head the list, and if it stopped the batch then the newer item would be
        // missing.
        settle(m_source->upsertItems({older, item(nullptr, 300, "Unsaved"), newer}));

        const auto items = settle(m_source->getItems(std::nullopt));
        QCOMPARE(items, (QList<ItemModel>{newer, older}));
    }

    void onlyUnsavedItemsWriteNothing() {
        settle(m_source->upsertItems({item(nullptr, 1, "Unsaved")}));
        QVERIFY(settle(m_source->getItems(std::nullopt)).isEmpty());
    }

    void filterReachesTheQuery() {
        settle(m_source->upsertItems({item("1", 100, "Cats"), item("2", 200, "Dogs")}));
        ItemsFilterModel filter;
        filter.searchQ = QStringLiteral("dog");
        const auto items = settle(m_source->getItems(filter));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().id, std::optional(QStringLiteral("2")));
    }

    void searchAnswersAsALikeOverEveryText_data() {
        QTest::addColumn<QString>("query");
        // This lower bound keeps the comparison from passing when the search and the scan both
        // wrongly return nothing.
        QTest::addColumn<int>("atLeast"); // rows the fixture has for it
        QTest::newRow("substring") << "ell" << 2;
        QTest::newRow("two words") << "hello world" << 1;
        QTest::newRow("any case") << "HELLO" << 2;
        QTest::newRow("% as a wildcard") << "he%wor" << 2;
        // The four rows are hello twice, hallo in an address, and the title that holds a real
        // underscore.
        QTest::newRow("_ as a wildcard") << "h_llo" << 4;
        QTest::newRow("a literal percent sign matches too") << "100%" << 1;
        QTest::newRow("Arabic") << "رحب" << 1;
        QTest::newRow("Arabic tag") << "تحية" << 1;
        QTest::newRow("emoji") << "🦊" << 1;
        QTest::newRow("emoji in a phrase") << "x 🦊 f" << 1;
        // Queries of one and two characters are shorter than three-character index terms, so they
        // are worth their own rows. Here b is found in Bob's page and in the platform Blog.
        QTest::newRow("one character") << "b" << 2;
        QTest::newRow("two characters") << "bo" << 1;
        QTest::newRow("the address") << "example.org" << 1;
        QTest::newRow("a tag") << "recip" << 1;
        QTest::newRow("the site") << "youtube" << 1;
        QTest::newRow("a double quote") << "\"quoted" << 1;
        // SQLite's LIKE folds case for ASCII letters only, so école does not match ÉCOLE. A bound
        // of 0 proves nothing alone; the comparison with the scan is what checks this row.
        QTest::newRow("non-ASCII letters keep their case") << "école" << 0;
        QTest::newRow("nothing") << "zzzz" << 0;
    }

    void searchAnswersAsALikeOverEveryText() {
        QFETCH(QString, query);
        QFETCH(int, atLeast);
        settle(m_source->upsertItems(searchFixture()));
        ItemsFilterModel filter;
        filter.searchQ = query;
        QStringList found;
        for (const auto& row : settle(m_source->getItems(filter)))
            found.append(*row.id);
        const std::function<QStringList(SqliteConnection&)> scan = [query](SqliteConnection& c) {
            return likeScan(c, query);
        };
        // Lists are compared, not sets, so the order of the results must agree with the scan as
        // well as their content.
        QCOMPARE(found, settle(m_storage->database()->run<QStringList>(scan)));
        QVERIFY2(found.size() >= atLeast, qPrintable(found.join(u',')));
        // The window's first page and count agree with it.
        const auto window = settle(m_source->getFirstItems(filter, 2));
        // The total counts all matches while the items stop at the limit: for h_llo, with four
        // matches, the window reports a total of 4 and holds 2 items.
        QCOMPARE(window.total, found.size());
        QCOMPARE(window.items.size(), std::min<qsizetype>(2, found.size()));
    }

    // The search index follows every write: an edit, a delete, a clear.
    void searchFollowsEveryWrite() {
        settle(m_source->upsertItems(searchFixture()));
        ItemsFilterModel filter;
        filter.searchQ = QStringLiteral("renamed");
        auto renamed = searchFixture().at(0);
        renamed.title = QStringLiteral("Renamed");
        // The same id is written again, so this is an edit of row 1 and not a new row.
        settle(m_source->upsertItems({renamed}));
        QCOMPARE(settle(m_source->getItems(filter)).size(), 1);
        // Finding the new title is not enough, as the old text must also stop matching. Row 2
        // cannot disturb the count, because its title has a hyphen where this query has a space.
        filter.searchQ = QStringLiteral("Hello World");
        QCOMPARE(settle(m_source->getItems(filter)).size(), 0);

        filter.searchQ = QStringLiteral("renamed");
        settle(m_source->hardDeleteItems({QStringLiteral("1")}));
        QCOMPARE(settle(m_source->getItems(filter)).size(), 0);
        settle(m_source->clearAll());
        // Writing the same item after the clear must give exactly one hit, which shows that the
        // search still takes new rows once everything was removed.
        settle(m_source->upsertItems({renamed}));
        QCOMPARE(settle(m_source->getItems(filter)).size(), 1);
    }

    void deletesAndClears() {
        settle(
            m_source->upsertItems({item("1", 100, "a"), item("2", 200, "b"), item("3", 300, "c")}));
        settle(m_source->hardDeleteItems({QStringLiteral("2")}));
        QCOMPARE(settle(m_source->getItems(std::nullopt)).size(), 2);
        settle(m_source->clearAll());
        QVERIFY(settle(m_source->getItems(std::nullopt)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestItemLocalDataSource)
#include "tst_item_local_data_source.moc"
