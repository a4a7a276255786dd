#include "modules/items/data/items_schema.h"

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/helpers/url_normalization.h"

#include <QList>
#include <utility>

namespace brinka {

namespace {

const char* const kCreateItemsTable = R"(
CREATE TABLE items_table (
    id TEXT NOT NULL,
    created_at INTEGER NULL,
    updated_at INTEGER NULL,
    deleted_at INTEGER NULL,
    url TEXT NULL,
    title TEXT NULL,
    description TEXT NULL,
    thumbnail_url TEXT NULL,
    content_type TEXT NULL,
    tags_json TEXT NULL,
    collection_json TEXT NULL,
    collection_id INTEGER NULL,
    platform TEXT NULL,
    related_links_json TEXT NULL,
    color TEXT NULL,
    is_pinned INTEGER NOT NULL DEFAULT 0 CHECK ("is_pinned" IN (0, 1)),
    updated_at_exact TEXT NULL,
    created_order INTEGER GENERATED ALWAYS AS (ifnull(created_at, 0)) VIRTUAL,
    id_order TEXT GENERATED ALWAYS AS (%1) VIRTUAL,
    PRIMARY KEY (id)
))";

// Rows of one second (an import's batch, rows saved in a burst) list by
// their id: the backend's ids as numbers ("999" before "1000"), zero-padded
// behind a "0", and ids made on the device (UUIDs, not sent yet) behind a
// "1", so the newest list first. listIdOrder() is the same in C++.
const char* const kIdOrder = "CASE WHEN id <> '' AND id NOT GLOB '*[^0-9]*' AND length(id) <= 19 "
                             "THEN '0' || printf('%019d', CAST(id AS INTEGER)) ELSE '1' || id END";

// The list's order (pinned first, newest first, then by id) as an index, for
// the whole library and per collection, so a page of the list is a seek.
// created_order stands in for created_at: a NULL would end a keyset page.
const char* const kCreateItemsListIndexes = R"(
CREATE INDEX IF NOT EXISTS items_list_order
    ON items_table (is_pinned DESC, created_order DESC, id_order DESC) WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS items_collection_order
    ON items_table (collection_id, is_pinned DESC, created_order DESC, id_order DESC)
    WHERE deleted_at IS NULL;
)";

// The search index: every text a search looks at, as trigrams, so a
// substring search is an index lookup. It holds the rows the list shows
// (not deleted), so it also counts them. The triggers keep it in the same
// transaction as every write to items_table. Tags are one per line, so a
// search does not run from one tag into the next.
//
// While items_search_backlog holds a row, the rows from its from_rowid on
// are not in the index and the triggers leave them alone (a bulk load
// stores rows without indexing each one); indexSearchBacklog() adds them
// and moves the mark on. Rows below the mark are kept by the triggers as
// always. New rows take a rowid above every other, so they land behind it.
// A row written again as it was (a delta brings back the rows of its
// overlap) leaves the index alone.
const char* const kCreateItemsSearchTriggers = R"(
CREATE TABLE IF NOT EXISTS items_search_backlog (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    from_rowid INTEGER NOT NULL
);
DROP TRIGGER IF EXISTS items_search_insert;
DROP TRIGGER IF EXISTS items_search_delete;
DROP TRIGGER IF EXISTS items_search_update;
CREATE TRIGGER items_search_insert AFTER INSERT ON items_table
WHEN NOT EXISTS (SELECT 1 FROM items_search_backlog WHERE new.rowid >= from_rowid) BEGIN
    INSERT INTO items_search (rowid, title, description, url, tags, platform)
    SELECT new.rowid, new.title, new.description, new.url,
           CASE WHEN json_valid(new.tags_json) THEN
               (SELECT group_concat(value, char(10)) FROM json_each(new.tags_json)) END,
           new.platform
    WHERE new.deleted_at IS NULL;
END;
CREATE TRIGGER items_search_delete AFTER DELETE ON items_table
WHEN NOT EXISTS (SELECT 1 FROM items_search_backlog WHERE old.rowid >= from_rowid) BEGIN
    DELETE FROM items_search WHERE rowid = old.rowid;
END;
CREATE TRIGGER items_search_update
    AFTER UPDATE OF title, description, url, tags_json, platform, deleted_at ON items_table
WHEN (old.title IS NOT new.title OR old.description IS NOT new.description
      OR old.url IS NOT new.url OR old.tags_json IS NOT new.tags_json
      OR old.platform IS NOT new.platform OR old.deleted_at IS NOT new.deleted_at)
    AND NOT EXISTS (SELECT 1 FROM items_search_backlog WHERE old.rowid >= from_rowid) BEGIN
    DELETE FROM items_search WHERE rowid = old.rowid;
    INSERT INTO items_search (rowid, title, description, url, tags, platform)
    SELECT new.rowid, new.title, new.description, new.url,
           CASE WHEN json_valid(new.tags_json) THEN
               (SELECT group_concat(value, char(10)) FROM json_each(new.tags_json)) END,
           new.platform
    WHERE new.deleted_at IS NULL;
END;
)";

// The index rebuilt over every row the table holds, nothing left behind.
const char* const kCreateItemsSearch = R"(
DROP TABLE IF EXISTS items_search;
CREATE VIRTUAL TABLE items_search
    USING fts5(title, description, url, tags, platform, tokenize = 'trigram');
DELETE FROM items_search_backlog;
INSERT INTO items_search (rowid, title, description, url, tags, platform)
    SELECT rowid, title, description, url,
           CASE WHEN json_valid(tags_json) THEN
               (SELECT group_concat(value, char(10)) FROM json_each(tags_json)) END,
           platform
    FROM items_table WHERE deleted_at IS NULL;
)";

QString createItemsTable() {
    return QString::fromLatin1(kCreateItemsTable).arg(QLatin1String(kIdOrder));
}

// The mark of rows the search index does not hold yet and the triggers
// that leave those rows alone. Safe to run again.
void addSearchBacklog(SqliteConnection& connection) {
    connection.execute(QString::fromLatin1(kCreateItemsSearchTriggers));
}

// The list's order column, its indexes and the search index with its
// triggers, over the rows the table holds. Safe to run again.
void addItemsIndexes(SqliteConnection& connection) {
    if (!hasColumn(connection, QStringLiteral("items_table"), QStringLiteral("created_order")))
        connection.execute(
            QStringLiteral("ALTER TABLE items_table ADD COLUMN created_order INTEGER "
                           "GENERATED ALWAYS AS (ifnull(created_at, 0)) VIRTUAL"));
    if (!hasColumn(connection, QStringLiteral("items_table"), QStringLiteral("id_order")))
        connection.execute(QStringLiteral("ALTER TABLE items_table ADD COLUMN id_order TEXT "
                                          "GENERATED ALWAYS AS (%1) VIRTUAL")
                               .arg(QLatin1String(kIdOrder)));
    connection.execute(QString::fromLatin1(kCreateItemsListIndexes));
    addSearchBacklog(connection);
    connection.execute(QString::fromLatin1(kCreateItemsSearch));
}

// Each row's address in the form that finds the same link twice (see
// normalizedUrl), written with every row; the column is filled here for the
// rows the table holds. NULL for a row without an address. Safe to run again.
void fillNormalizedAddresses(SqliteConnection& connection, bool everyRow) {
    if (!hasColumn(connection, QStringLiteral("items_table"), QStringLiteral("url_normalized")))
        connection.execute(
            QStringLiteral("ALTER TABLE items_table ADD COLUMN url_normalized TEXT NULL"));
    QList<std::pair<qint64, QString>> rows;
    auto& read = connection.prepare(
        everyRow ? QStringLiteral("SELECT rowid, url FROM items_table WHERE url <> ''")
                 : QStringLiteral("SELECT rowid, url FROM items_table "
                                  "WHERE url_normalized IS NULL AND url <> ''"));
    while (read.step())
        rows.append({read.intAt(0), read.textAt(1)});
    auto& write = connection.prepare(
        QStringLiteral("UPDATE items_table SET url_normalized = ? WHERE rowid = ?"));
    for (const auto& [rowid, url] : rows) {
        const QString normalized = normalizedUrl(url);
        if (normalized.isEmpty())
            write.bindNull(1);
        else
            write.bindText(1, normalized);
        write.bindInt(2, rowid);
        write.run();
    }
    connection.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS items_url_normalized ON items_table (url_normalized) "
        "WHERE deleted_at IS NULL AND url_normalized IS NOT NULL"));
}

void addNormalizedAddresses(SqliteConnection& connection) {
    fillNormalizedAddresses(connection, false);
}

// The form became the backend's own step for step (texts are no longer
// re-encoded): the rows kept get it again.
void renormalizeAddresses(SqliteConnection& connection) {
    fillNormalizedAddresses(connection, true);
}

// Link health beside each item: what the last check of its address found
// ('ok', 'gone', or NULL while unknown) and when it ran, added to the rows
// kept. Safe to run again, whatever step number it ends up under.
void addItemsLinkHealth(SqliteConnection& connection) {
    const QString table = QStringLiteral("items_table");
    if (!hasColumn(connection, table, QStringLiteral("link_status")))
        connection.execute(
            QStringLiteral("ALTER TABLE items_table ADD COLUMN link_status TEXT NULL"));
    if (!hasColumn(connection, table, QStringLiteral("link_checked_at")))
        connection.execute(
            QStringLiteral("ALTER TABLE items_table ADD COLUMN link_checked_at INTEGER NULL"));
    // What enrichment reads: items never checked, newest first.
    connection.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS items_unchecked_order ON items_table "
        "(created_order DESC, id DESC) WHERE link_checked_at IS NULL AND deleted_at IS NULL"));
}

// When each item's newest edit was made (the backend's edited_at), added to
// the rows kept; a delta brings it for rows edited since. Safe to run again.
void addItemsEditTime(SqliteConnection& connection) {
    if (!hasColumn(connection, QStringLiteral("items_table"), QStringLiteral("edited_at")))
        connection.execute(
            QStringLiteral("ALTER TABLE items_table ADD COLUMN edited_at INTEGER NULL"));
}

// Every row of a collection, deleted ones too, found by its id: what keeps
// the copies the rows hold of their collection current after a write of the
// rows or of the collection. Safe to run again.
void addItemsCollectionIndex(SqliteConnection& connection) {
    connection.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS items_collection_id ON items_table (collection_id)"));
}

// Per item and field, the value an edit lost to another device's newer one.
// It cannot be fetched again, so no upgrade ever rebuilds it.
const char* const kCreateConflicts = R"(
CREATE TABLE IF NOT EXISTS item_conflicts (
    item_id TEXT NOT NULL,
    field TEXT NOT NULL,
    mine_json TEXT NULL,
    theirs_json TEXT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (item_id, field)
);
)";

void addConflicts(SqliteConnection& connection) {
    connection.execute(QString::fromLatin1(kCreateConflicts));
}

// The list's indexes order a second's rows by id_order; the rows stay.
void orderListByIdOrder(SqliteConnection& connection) {
    connection.execute(QStringLiteral("DROP INDEX IF EXISTS items_list_order; "
                                      "DROP INDEX IF EXISTS items_collection_order"));
    addItemsIndexes(connection);
}

void rebuildItemsTable(SqliteConnection& connection) {
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS items_table"));
    connection.execute(createItemsTable());
    addItemsIndexes(connection);
    addNormalizedAddresses(connection);
}

void createItems(SqliteConnection& connection) {
    connection.execute(createItemsTable());
    addItemsIndexes(connection);
    addNormalizedAddresses(connection);
    addItemsLinkHealth(connection);
    addItemsEditTime(connection);
    addConflicts(connection);
    addItemsCollectionIndex(connection);
}

qint64 searchBacklogStart(SqliteConnection& connection) {
    auto& read =
        connection.prepare(QStringLiteral("SELECT from_rowid FROM items_search_backlog"));
    const qint64 from = read.step() ? read.intAt(0) : 0;
    read.reset();
    return from;
}

} // namespace

void deferSearchIndexing(SqliteConnection& connection) {
    connection.beginBulkWrites();
    // An existing mark stays: the rows behind it are not indexed either.
    connection.prepare(QStringLiteral(
                           "INSERT OR IGNORE INTO items_search_backlog (id, from_rowid) "
                           "SELECT 1, ifnull(max(rowid), 0) + 1 FROM items_table"))
        .run();
}

bool indexSearchBacklog(SqliteConnection& connection, int limit) {
    const qint64 from = searchBacklogStart(connection);
    if (from == 0)
        return false;
    bool more = false;
    const auto body = [&] {
        // The rowids from the mark on, `limit` of them (or all), in order;
        // where the run ends is the new mark.
        auto& last = connection.prepare(QStringLiteral(
            "SELECT max(rowid) FROM (SELECT rowid FROM items_table WHERE rowid >= ? "
            "ORDER BY rowid LIMIT ?)"));
        last.bindInt(1, from);
        last.bindInt(2, limit > 0 ? qint64(limit) : qint64(-1));
        const bool any = last.step() && !last.isNull(0);
        const qint64 through = any ? last.intAt(0) : from - 1;
        last.reset();
        if (any) {
            auto& index = connection.prepare(QStringLiteral(
                "INSERT INTO items_search (rowid, title, description, url, tags, platform) "
                "SELECT rowid, title, description, url, "
                "CASE WHEN json_valid(tags_json) THEN "
                "(SELECT group_concat(value, char(10)) FROM json_each(tags_json)) END, "
                "platform FROM items_table "
                "WHERE rowid >= ? AND rowid <= ? AND deleted_at IS NULL"));
            index.bindInt(1, from);
            index.bindInt(2, through);
            index.run();
        }
        auto& rest =
            connection.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM items_table "
                                              "WHERE rowid > ?)"));
        rest.bindInt(1, through);
        more = rest.step() && rest.intAt(0) != 0;
        rest.reset();
        if (more) {
            auto& move = connection.prepare(
                QStringLiteral("UPDATE items_search_backlog SET from_rowid = ?"));
            move.bindInt(1, through + 1);
            move.run();
        } else {
            connection.prepare(QStringLiteral("DELETE FROM items_search_backlog")).run();
        }
    };
    // A search that reads in a transaction of its own adds the rows in it.
    if (connection.inTransaction())
        body();
    else
        connection.transaction(body);
    // The bulk load has ended with its index.
    if (!more)
        connection.endBulkWrites();
    return more;
}

void ensureSearchIndexed(SqliteConnection& connection) {
    if (searchBacklogStart(connection) != 0)
        indexSearchBacklog(connection, 0);
}

SchemaPart itemsSchema() {
    const QString table = QStringLiteral("items_table");
    return SchemaPart{
        QStringLiteral("items"),
        createItems,
        {table},
        {
            {2, rebuildItemsTable, table},
            // The exact change time beside the whole seconds.
            {7, rebuildItemsTable, table},
            // The list's indexes and the search index, over the rows kept.
            {8, addItemsIndexes, {}},
            // The addresses' normalised form, for finding a link saved twice.
            {9, addNormalizedAddresses, {}},
            // Link health, over the rows kept.
            {10, addItemsLinkHealth, {}},
            // The notes of edits that lost to another device's.
            {11, addConflicts, {}},
            // A second's rows in the order of their ids as numbers, over the rows kept.
            {12, orderListByIdOrder, {}},
            // Each item's edit time, over the rows kept.
            {13, addItemsEditTime, {}},
            // The rows of a collection by its id, over the rows kept.
            {14, addItemsCollectionIndex, {}},
            // The search index can be filled after a bulk load of rows.
            {15, addSearchBacklog, {}},
            // The addresses' normalised form as the backend computes it.
            {16, renormalizeAddresses, {}},
        },
    };
}

} // namespace brinka
