/*
 * Checks that a mirror database file of an older version, or no file at all, ends up with the
 * current tables, and which rows and sync state survive on the way. Most tests follow one path: a
 * script and a version number are written through a plain SqliteConnection, an AppDatabase opened
 * on the same path brings the file up to date, and table queries or a second plain connection
 * inspect the result. Files before version 7 lose their items and files before version 6 their
 * collections, while versions 7 and 8 keep their rows. The database handles sit in inner scopes so
 * that one is gone before the next opens the file. A file from a newer version must be refused and
 * left as it was.
 */
#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/schema.h"
#include "core/database/sqlite_connection.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/local_mirror_guard.h"
#include "modules/collections/data/collections_table.h"
#include "modules/items/data/items_table.h"
#include "shell/mirror_schema.h"
#include "support/settle_task.h"

#include <QTemporaryDir>
#include <QTest>

using namespace brinka;

namespace {

const QStringList kItemColumns{"id",
                               "created_at",
                               "updated_at",
                               "deleted_at",
                               "url",
                               "title",
                               "description",
                               "thumbnail_url",
                               "content_type",
                               "tags_json",
                               "collection_json",
                               "collection_id",
                               "platform",
                               "related_links_json",
                               "color",
                               "is_pinned",
                               "updated_at_exact",
                               "url_normalized",
                               "link_status",
                               "link_checked_at",
                               "edited_at"};

// Expected for new files and for upgraded ones alike, in the table's declaration order. A file
// that gained a column by upgrade must therefore end with the same order as a file made from
// nothing.
const QStringList kCollectionColumns{
    "id",    "created_at",    "name",      "parent_json", "path_json",   "bread_crumb_json",
    "icon",  "children_json", "is_public", "position",    "share_token", "parent_id",
    "pinned"};

// The item table as files from version 2 on have it.
const char* const kItemsSince2 = R"(
CREATE TABLE items_table (id TEXT NOT NULL, created_at INTEGER, updated_at INTEGER,
  deleted_at INTEGER, url TEXT, title TEXT, description TEXT, thumbnail_url TEXT,
  content_type TEXT, tags_json TEXT, collection_json TEXT, collection_id INTEGER,
  platform TEXT, related_links_json TEXT, color TEXT,
  is_pinned INTEGER NOT NULL DEFAULT 0 CHECK ("is_pinned" IN (0, 1)), PRIMARY KEY (id));
INSERT INTO items_table (id, title, is_pinned) VALUES ('kept', 'Kept', 1);
)";

// The item table of version 7, with rows the upgrade keeps.
const char* const kItemsVersion7 = R"(
CREATE TABLE items_table (id TEXT NOT NULL, created_at INTEGER NULL, updated_at INTEGER NULL,
  deleted_at INTEGER NULL, url TEXT NULL, title TEXT NULL, description TEXT NULL,
  thumbnail_url TEXT NULL, content_type TEXT NULL, tags_json TEXT NULL,
  collection_json TEXT NULL, collection_id INTEGER NULL, platform TEXT NULL,
  related_links_json TEXT NULL, color TEXT NULL,
  is_pinned INTEGER NOT NULL DEFAULT 0 CHECK ("is_pinned" IN (0, 1)),
  updated_at_exact TEXT NULL, PRIMARY KEY (id));
INSERT INTO items_table (id, created_at, url, title, tags_json, is_pinned)
  VALUES ('old', 100, 'HTTPS://Example.com/a/', 'Older page', '["kept"]', 0),
         ('new', 200, 'https://example.com/a?utm_source=x', 'Newer page', 'not json', 0),
         ('undated', NULL, 'https://example.com/b', 'Undated page', NULL, 0),
         ('pin', 50, NULL, 'Pinned page', '[]', 1);
)";

// An item table from before version 2.
const char* const kItemsVersion1 = R"(
CREATE TABLE items_table (id TEXT NOT NULL PRIMARY KEY, url TEXT, title TEXT,
  is_pinned INTEGER NOT NULL DEFAULT 0);
INSERT INTO items_table (id, title) VALUES ('old', 'Old');
)";

// A collection table from before version 4: no pinning, no parent column.
const char* const kCollectionsBefore4 = R"(
CREATE TABLE collections_table (id INTEGER NOT NULL PRIMARY KEY, name TEXT,
  parent_json TEXT, position REAL NOT NULL DEFAULT 0.0);
INSERT INTO collections_table (id, name) VALUES (1, 'Old');
)";

// A collection table of version 5: everything but the pinned flag.
const char* const kCollectionsVersion5 = R"(
CREATE TABLE collections_table (id INTEGER NOT NULL PRIMARY KEY, created_at INTEGER,
  name TEXT, parent_json TEXT, path_json TEXT, bread_crumb_json TEXT, icon TEXT,
  children_json TEXT, is_public INTEGER NOT NULL DEFAULT 0, position REAL NOT NULL DEFAULT 0.0,
  share_token TEXT, parent_id INTEGER);
INSERT INTO collections_table (id, name) VALUES (1, 'Old');
)";

// A collection table the upgrade keeps: it has the pinned flag, the parent column and both checks.
// Its single row is what the tests count to see that the collections were not rebuilt along with
// the items.
const char* const kCollectionsVersion6 = R"(
CREATE TABLE collections_table (id INTEGER NOT NULL PRIMARY KEY, created_at INTEGER,
  name TEXT, parent_json TEXT, path_json TEXT, bread_crumb_json TEXT, icon TEXT,
  children_json TEXT, is_public INTEGER NOT NULL DEFAULT 0 CHECK ("is_public" IN (0, 1)),
  position REAL NOT NULL DEFAULT 0.0, share_token TEXT, parent_id INTEGER,
  pinned INTEGER NOT NULL DEFAULT 0 CHECK ("pinned" IN (0, 1)));
INSERT INTO collections_table (id, name) VALUES (1, 'Current');
)";

QStringList columnsOf(SqliteConnection& connection, const QString& table) {
    auto& statement = connection.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    statement.bindText(1, table);
    QStringList names;
    while (statement.step())
        names.append(statement.textAt(0));
    return names;
}

// The name is joined into the SQL because SQLite can bind values but not identifiers.
int rowCount(SqliteConnection& connection, const QString& table) {
    // Table names are the test's own constants.
    auto& statement = connection.prepare(QStringLiteral("SELECT count(*) FROM ") + table);
    // A count query gives one row even for an empty table, so -1 cannot be mistaken for a real
    // count. After that single step the statement is still in progress; the reset ends the read
    // before the caller begins its next transaction.
    const int count = statement.step() ? int(statement.intAt(0)) : -1;
    statement.reset();
    return count;
}

} // namespace

// Qt Test calls init before each test function and before each data row, so no case sees a file
// left by another. Functions ending in _data supply the rows for the function of the same name
// without the suffix.
class TestDatabaseMigration : public QObject {
    Q_OBJECT

private:
    // Owns the directory of the current case. Assigning a new one destroys the old object, which
    // deletes its directory with the database and preferences in it.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Plain connections and AppDatabase must agree on this path, since the tests hand a file from
    // one to the other.
    QString path() const { return m_dir->filePath(QStringLiteral("brinka.sqlite")); }

    // The version is stored apart from the tables, so the caller has to pair a number with a
    // script that fits it: the upgrade is judged on a file claiming that version. The connection
    // ends with this function, before the code under test opens the file.
    void writeFile(int version, const QString& script) {
        SqliteConnection raw(path());
        raw.execute(script);
        raw.setUserVersion(version);
    }

private slots:
    // A failed check here makes Qt Test skip the test function, so no case runs without a usable
    // directory.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void newFileGetsCurrentTables() {
        {
            // Nothing exists at the path yet. The query goes through the database once before the
            // plain connection looks at the file, so that the tables are there to be read.
            AppDatabase db(path(), mirrorSchema());
            QVERIFY(settle(ItemsTable(db).getItems()).isEmpty());
        }
        SqliteConnection raw(path());
        QCOMPARE(raw.userVersion(), mirrorSchemaVersion());
        QCOMPARE(columnsOf(raw, QStringLiteral("items_table")), kItemColumns);
        QCOMPARE(columnsOf(raw, QStringLiteral("collections_table")), kCollectionColumns);
    }

    // The item list is empty in every row because items from before version 7 are dropped,
    // including the one whose id is 'kept'. The collection count is 1 just for version 6, whose
    // table already has the current columns; from version 5, which lacks pinned, the row 'Old' is
    // expected to be gone.
    void upgrade_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("itemIds");
        QTest::addColumn<int>("collectionCount");

        QTest::newRow("version 1: both rebuilt")
            << 1 << QString::fromLatin1(kItemsVersion1) + QString::fromLatin1(kCollectionsBefore4)
            << QStringList{} << 0;
        QTest::newRow("version 3: both rebuilt")
            << 3 << QString::fromLatin1(kItemsSince2) + QString::fromLatin1(kCollectionsBefore4)
            << QStringList{} << 0;
        QTest::newRow("version 5: both rebuilt")
            << 5 << QString::fromLatin1(kItemsSince2) + QString::fromLatin1(kCollectionsVersion5)
            << QStringList{} << 0;
        QTest::newRow("version 6: items rebuilt")
            << 6 << QString::fromLatin1(kItemsSince2) + QString::fromLatin1(kCollectionsVersion6)
            << QStringList{} << 1;
    }

    // Two views of the same file: first through the table classes, to see which rows are left,
    // then through a plain connection, to see the version, columns and constraints actually
    // stored.
    void upgrade() {
        QFETCH(int, version);
        QFETCH(QString, script);
        QFETCH(QStringList, itemIds);
        QFETCH(int, collectionCount);
        writeFile(version, script);

        // Declared outside the scope so that the ids outlive the database and can be compared
        // after it is closed.
        QStringList ids;
        {
            AppDatabase db(path(), mirrorSchema());
            for (const auto& row : settle(ItemsTable(db).getItems()))
                ids.append(row.id);
            // Reads the columns an old collection table lacked.
            QCOMPARE(settle(CollectionsTable(db).getPinnedCollections()).size(), 0);
            // No parent is given, so this reads the top level; the version 6 row has a null
            // parent_id and is counted there.
            QCOMPARE(settle(CollectionsTable(db).getCollections(std::nullopt)).size(),
                     collectionCount);
        }
        QCOMPARE(ids, itemIds);

        SqliteConnection raw(path());
        QCOMPARE(raw.userVersion(), mirrorSchemaVersion());
        QCOMPARE(columnsOf(raw, QStringLiteral("items_table")), kItemColumns);
        QCOMPARE(columnsOf(raw, QStringLiteral("collections_table")), kCollectionColumns);
        // The rebuilt tables keep their checks.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 raw.execute(QStringLiteral(
                                     "INSERT INTO collections_table (id, pinned) VALUES (9, 2)")));
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            raw.execute(QStringLiteral("INSERT INTO items_table (id, is_pinned) VALUES ('x', 2)")));
    }

    // The sync cursor describes the rows of the items table: when opening
    // the file made that table anew, the cursor goes and a full sync follows.
    void aRebuiltItemsTableForgetsTheSyncCursor_data() {
        // Version 0 stands for a missing file, not for a file with that number. The cursor may
        // stay in the last row alone, where opening finds the items table as it should be.
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("cursorKept");
        QTest::newRow("no file yet") << 0 << false;
        QTest::newRow("items rebuilt by the upgrade") << 6 << false;
        QTest::newRow("current file") << mirrorSchemaVersion() << true;
    }

    void aRebuiltItemsTableForgetsTheSyncCursor() {
        QFETCH(int, version);
        QFETCH(bool, cursorKept);
        // Three starting points: a current file, an older one from the scripts, or nothing. The
        // current file is made by AppDatabase itself, as no script here describes the current
        // tables. With version 0 neither branch runs and openMirror has to create the file.
        if (version == mirrorSchemaVersion()) {
            {
                AppDatabase fresh(path(), mirrorSchema());
                settle(ItemsTable(fresh).getItems());
            } // makes a current file
        } else if (version > 0) {
            writeFile(version, QString::fromLatin1(kItemsSince2) +
                                   QString::fromLatin1(kCollectionsVersion6));
        }
        // The preferences live in the case's own directory, so values from an earlier row cannot
        // leak in. Both entries must be saved before openMirror runs, since its effect on them is
        // what is measured.
        CacheHelper::initAt(m_dir->filePath(QStringLiteral("preferences.json")));
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
        CacheHelper::saveData(prefs::itemsFullSyncProgress, QStringLiteral("{}"));

        settle(LocalMirrorGuard::openMirror(std::make_shared<AppDatabase>(path(), mirrorSchema())));

        // Both entries must share one fate. Progress of a full sync left behind without its rows
        // would be as misleading as the time of the last sync. Presence is all that is checked, so
        // an empty JSON object will do as progress.
        QCOMPARE(CacheHelper::getData(prefs::itemsLastSyncedAt).isValid(), cursorKept);
        QCOMPARE(CacheHelper::getData(prefs::itemsFullSyncProgress).isValid(), cursorKept);
    }

    // SQLite leaves a transaction open when COMMIT fails on a deferred foreign key, so transaction
    // must roll back in that case as well as when its body throws. Otherwise the orphan row would
    // still be visible and the next BEGIN would fail.
    void aRefusedCommitLeavesTheConnectionUsable() {
        SqliteConnection connection(path());
        connection.execute(QStringLiteral(
            "PRAGMA foreign_keys = ON;"
            "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
            "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent (id)"
            " DEFERRABLE INITIALLY DEFERRED);"));
        // The deferred check fails only at COMMIT.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.transaction([&] {
            connection.execute(QStringLiteral("INSERT INTO child VALUES (1, 42)"));
        }));
        // The insert itself succeeded, as parent 42 was not looked for until the commit. A count
        // of 0 therefore shows that the rollback took place.
        QCOMPARE(rowCount(connection, QStringLiteral("child")), 0);
        // The same child row goes in again, now with its parent. This needs both a free id 1, so
        // the first insert must be undone, and a connection that is not still inside the failed
        // transaction.
        connection.transaction([&] {
            connection.execute(QStringLiteral("INSERT INTO parent VALUES (42)"));
            connection.execute(QStringLiteral("INSERT INTO child VALUES (1, 42)"));
        });
        QCOMPARE(rowCount(connection, QStringLiteral("child")), 1);
    }

    // Version 8 added the list's indexes and the search index over the
    // rows a version 7 file holds: nothing is synced again.
    void version7KeepsItsRowsAndGetsItsIndexes() {
        writeFile(7,
                  QString::fromLatin1(kItemsVersion7) + QString::fromLatin1(kCollectionsVersion6));
        {
            auto db = std::make_shared<AppDatabase>(path(), mirrorSchema());
            QStringList ids;
            for (const auto& row : settle(ItemsTable(*db).getItems()))
                ids.append(row.id);
            // Pinned rows lead whatever their age, so 'pin' from time 50 comes before 'new' at 200
            // and 'old' at 100. The row with no creation time counts as the oldest and comes last.
            QCOMPARE(ids, (QStringList{"pin", "new", "old", "undated"}));
            ItemsFilterModel search;
            // The search index must cover rows that were there before it. 'older' matches a title
            // in another letter case, and 'kept' is found through the tag in tags_json alone. The
            // row 'new' holds 'not json' as its tags, so filling the index must also get past
            // malformed JSON.
            for (const auto& [query, id] : {std::pair{"older", "old"}, std::pair{"kept", "old"},
                                            std::pair{"undated", "undated"}}) {
                search.searchQ = QString::fromLatin1(query);
                const auto found = settle(ItemsTable(*db).getItems(search));
                QCOMPARE(found.size(), 1);
                QCOMPARE(found.first().id, QString::fromLatin1(id));
            }
            // The list pages on past a row without a creation time.
            const auto page = settle(ItemsTable(*db).getFirstItems(std::nullopt, 3));
            // The total counts the whole list, not the page: the page holds 'pin', 'new' and
            // 'old', and the fourth row is still to come.
            QCOMPARE(page.total, 4);
            // Continues after the key of 'old', whose time is 100. A plain SQL comparison of NULL
            // with 100 is not true and would drop 'undated' from every later page, so the missing
            // time has to be ordered like a value.
            const auto rest = settle(ItemsTable(*db).getItems(
                std::nullopt, listKeyOf(toItemModel(page.rows.last())), 3));
            QCOMPARE(rest.size(), 1);
            QCOMPARE(rest.first().id, QStringLiteral("undated"));
            // The sync cursor stays: the rows were kept.
            CacheHelper::initAt(m_dir->filePath(QStringLiteral("preferences.json")));
            CacheHelper::saveData(prefs::itemsLastSyncedAt,
                                  QStringLiteral("2030-01-01T00:00:00.000Z"));
            // This database was already upgraded by the reads above. Opening the mirror on it must
            // not take the upgrade for a rebuild.
            settle(LocalMirrorGuard::openMirror(db));
            QVERIFY(CacheHelper::getData(prefs::itemsLastSyncedAt).isValid());
        }
        SqliteConnection raw(path());
        QCOMPARE(raw.userVersion(), mirrorSchemaVersion());
        QCOMPARE(columnsOf(raw, QStringLiteral("items_table")), kItemColumns);
        // Indexes that SQLite makes by itself, such as the one for the text primary key, have no
        // SQL text and are filtered out. Sorting by name makes the comparison exact, so an index
        // or trigger added to the items table must be added to the expected list too.
        auto& indexes = raw.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') AND "
                           "tbl_name = 'items_table' AND sql IS NOT NULL ORDER BY name"));
        QStringList names;
        while (indexes.step())
            names.append(indexes.textAt(0));
        indexes.reset();
        QCOMPARE(names,
                 (QStringList{"item_counts_delete", "item_counts_insert", "item_counts_update",
                              "items_collection_id", "items_collection_order", "items_list_order",
                              "items_search_delete", "items_search_insert", "items_search_update",
                              "items_unchecked_order", "items_url_normalized"}));
        // The list's indexes order a second's rows as the list reads them.
        auto& listIndex = raw.prepare(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('items_list_order', "
                           "'items_collection_order') AND sql LIKE '%id_order DESC%'"));
        QVERIFY(listIndex.step());
        QCOMPARE(listIndex.intAt(0), 2);
        listIndex.reset();
    }

    // Version 9 gave the rows kept their normalised address: a link saved
    // before the upgrade is found when it is saved again.
    void keptRowsGetTheirNormalisedAddress_data() {
        // Both versions keep their rows but lack url_normalized, so each has to have it filled in
        // from url during the upgrade.
        QTest::addColumn<int>("version");
        QTest::newRow("version 7") << 7;
        QTest::newRow("version 8") << 8;
    }

    void keptRowsGetTheirNormalisedAddress() {
        QFETCH(int, version);
        QString script =
            QString::fromLatin1(kItemsVersion7) + QString::fromLatin1(kCollectionsVersion6);
        // Turns the version 7 table into a version 8 one by adding the generated column. It is
        // VIRTUAL because ALTER TABLE cannot add a STORED one. The row 'undated' gets 0 here,
        // which puts it behind the dated rows.
        if (version == 8)
            script += QStringLiteral("ALTER TABLE items_table ADD COLUMN created_order INTEGER "
                                     "GENERATED ALWAYS AS (ifnull(created_at, 0)) VIRTUAL;");
        writeFile(version, script);
        {
            AppDatabase db(path(), mirrorSchema());
            const auto found = settle(ItemsTable(db).findByAddress(
                QStringLiteral("https://example.com/a#top"), QString()));
            QVERIFY(found);
            QCOMPARE(found->id, QStringLiteral("new"));
            // Rows count as duplicates by normalised address. 'undated' has an address of its own,
            // and 'pin' has none, so a missing address must not count as shared.
            QStringList duplicates;
            for (const auto& row : settle(ItemsTable(db).getDuplicates()))
                duplicates.append(row.id);
            QCOMPARE(duplicates, (QStringList{"new", "old"}));
        }
        SqliteConnection raw(path());
        QCOMPARE(raw.userVersion(), mirrorSchemaVersion());
        auto& rows =
            raw.prepare(QStringLiteral("SELECT id, url_normalized FROM items_table ORDER BY id"));
        QStringList values;
        while (rows.step())
            values.append(rows.textAt(0) + u'=' +
                          rows.optTextAt(1).value_or(QStringLiteral("NULL")));
        QCOMPARE(values, (QStringList{"new=https://example.com/a", "old=https://example.com/a",
                                      "pin=NULL", "undated=https://example.com/b"}));
    }

    // Link health is added to the rows a version 8 file keeps: unknown and
    // never checked until a check writes it; the Broken list reads only
    // the rows found gone.
    void version8KeepsItsRowsAndGetsLinkHealth() {
        writeFile(8,
                  QString::fromLatin1(kItemsVersion7) +
                      QStringLiteral("ALTER TABLE items_table ADD COLUMN created_order INTEGER "
                                     "GENERATED ALWAYS AS (ifnull(created_at, 0)) VIRTUAL;"
                                     "UPDATE items_table SET url = 'https://example.com/' || id;") +
                      QString::fromLatin1(kCollectionsVersion6));
        auto db = std::make_shared<AppDatabase>(path(), mirrorSchema());
        ItemsTable table(*db);
        const auto kept = settle(table.getItems());
        QCOMPARE(kept.size(), 4);
        for (const auto& row : kept) {
            // A null status means not known, which differs from a check that found the link in
            // order; that writes 'ok'.
            QCOMPARE(row.linkStatus, std::nullopt);
            QCOMPARE(row.linkCheckedAt, std::nullopt);
        }
        QCOMPARE(settle(table.countUncheckedWithoutDetails()), 4);

        const QDateTime checkedAt = QDateTime::fromSecsSinceEpoch(5000, Qt::UTC);
        for (const auto& [id, status] :
             {std::pair<const char*, const char*>{"old", "gone"}, {"new", "ok"}}) {
            // Just the id and the two link fields are set. The write must leave the other columns
            // of an existing row alone, which the title 'Older page' confirms further down.
            ItemsTableCompanion write;
            write.id = QString::fromLatin1(id);
            write.linkStatus = std::optional<QString>(QString::fromLatin1(status));
            write.linkCheckedAt = std::optional<QDateTime>(checkedAt);
            settle(table.upsertItems({write}));
        }
        ItemsFilterModel broken;
        // 'new' was checked and is 'ok', and the other two have no status, so 'old' is the one row
        // to be listed.
        broken.itemCategory = ItemCategory::Broken;
        const auto gone = settle(table.getItems(broken));
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone.first().id, QStringLiteral("old"));
        QCOMPARE(gone.first().title, QStringLiteral("Older page"));
        QCOMPARE(gone.first().linkCheckedAt, std::optional(checkedAt));
        // Any written check takes a row off the unchecked list, whether the link was 'gone' or
        // 'ok': 4 less 'old' and 'new' leaves 2.
        QCOMPARE(settle(table.countUncheckedWithoutDetails()), 2);
        // The unchecked ones, newest first, a page at a time.
        const auto firstPage = settle(table.getUncheckedWithoutDetails(std::nullopt, 1));
        QCOMPARE(firstPage.size(), 1);
        QCOMPARE(firstPage.first().id, QStringLiteral("pin"));
        // The next page starts after the key of 'pin', created at 50. 'undated' must still follow
        // although its time is null, and the limit of 5 shows that nothing else is left.
        const auto rest = settle(
            table.getUncheckedWithoutDetails(uncheckedKeyOf(toItemModel(firstPage.first())), 5));
        QCOMPARE(rest.size(), 1);
        QCOMPARE(rest.first().id, QStringLiteral("undated"));
    }

    // Uses one version above the current one, so the test stays valid when the schema version is
    // raised.
    void newerFileIsRefused() {
        writeFile(mirrorSchemaVersion() + 1, QString::fromLatin1(kItemsSince2));
        {
            // Construction stands outside the try block: the refusal is expected from the first
            // query, not from creating the object.
            AppDatabase db(path(), mirrorSchema());
            try {
                (void)settle(ItemsTable(db).getItems());
                QFAIL("a file of a newer version was opened");
            } catch (const DatabaseError& error) {
                // The message has to say both that the file is newer and which version it has,
                // here the current number plus one.
                const QString message = QString::fromUtf8(error.what());
                QVERIFY2(message.contains(QLatin1String("newer")), error.what());
                QVERIFY2(message.contains(QString::number(mirrorSchemaVersion() + 1)),
                         error.what());
            }
            // Still refused later: nothing was changed by the first attempt.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, settle(db.clearAll()));
        }
        // Refusal must not touch the file: it keeps its higher version number and its one item,
        // even after clearAll was attempted.
        SqliteConnection raw(path());
        QCOMPARE(raw.userVersion(), mirrorSchemaVersion() + 1);
        QCOMPARE(rowCount(raw, QStringLiteral("items_table")), 1);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseMigration)
#include "tst_database_migration.moc"
