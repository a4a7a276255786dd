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

// Each item's readable copy: what the page's article said when it was
// fetched (its plain text, its blocks as JSON and the facts the page
// states), or, with no blocks, that the page had no article. A row with
// `extracted_at` NULL is a copy not made yet: `attempts` fetches failed,
// the next is due at `retry_at`. `updated_at` is the backend's time of the
// row (the sync's cursor); `pending` marks a copy made here and not on the
// backend yet. The rows are kept whatever the account's items do, so no
// upgrade rebuilds them; a deleted item's copy goes with it.
const char* const kCreateItemContents = R"(
CREATE TABLE IF NOT EXISTS item_contents (
    item_id TEXT NOT NULL PRIMARY KEY,
    body TEXT NULL,
    blocks_json TEXT NULL,
    title TEXT NULL,
    byline TEXT NULL,
    published_at INTEGER NULL,
    language TEXT NULL,
    direction TEXT NULL,
    lead_image TEXT NULL,
    word_count INTEGER NOT NULL DEFAULT 0,
    extracted_at INTEGER NULL,
    extractor_version INTEGER NOT NULL DEFAULT 0,
    updated_at TEXT NULL,
    pending INTEGER NOT NULL DEFAULT 0 CHECK (pending IN (0, 1)),
    attempts INTEGER NOT NULL DEFAULT 0,
    retry_at INTEGER NULL,
    failure TEXT NULL
);
)";

void addItemContents(SqliteConnection& connection) {
    connection.execute(QString::fromLatin1(kCreateItemContents));
}

// The words of the readable copies, folded (see foldText) by the
// brinka_fold tokenizer, over item_contents.body itself (external content:
// the text is kept once, the index holds only the words and their places).
// Its rowid is the copy's rowid in item_contents. The triggers keep it in
// the same transaction as every write of a copy, so a copy is found as soon
// as it is written. A copy must be changed by UPDATE (or an upsert), never
// by REPLACE, whose delete fires no trigger. item_contents_ids is each
// copy's rowid with its item, kept by the same triggers: small, so a match
// finds its item without reading the copies' large rows.
const char* const kCreateContentSearch = R"(
DROP TRIGGER IF EXISTS item_contents_search_insert;
DROP TRIGGER IF EXISTS item_contents_search_delete;
DROP TRIGGER IF EXISTS item_contents_search_update;
DROP TRIGGER IF EXISTS item_contents_ids_insert;
DROP TRIGGER IF EXISTS item_contents_ids_delete;
DROP TRIGGER IF EXISTS item_contents_ids_update;
DROP TABLE IF EXISTS content_search;
DROP TABLE IF EXISTS item_contents_ids;
CREATE TABLE item_contents_ids (rowid INTEGER PRIMARY KEY, item_id TEXT NOT NULL);
CREATE TRIGGER item_contents_ids_insert AFTER INSERT ON item_contents BEGIN
    INSERT INTO item_contents_ids (rowid, item_id) VALUES (new.rowid, new.item_id);
END;
CREATE TRIGGER item_contents_ids_delete AFTER DELETE ON item_contents BEGIN
    DELETE FROM item_contents_ids WHERE rowid = old.rowid;
END;
CREATE TRIGGER item_contents_ids_update AFTER UPDATE OF item_id ON item_contents BEGIN
    UPDATE item_contents_ids SET item_id = new.item_id WHERE rowid = old.rowid;
END;
INSERT INTO item_contents_ids (rowid, item_id) SELECT rowid, item_id FROM item_contents;
CREATE VIRTUAL TABLE content_search USING fts5(
    body, content = 'item_contents', content_rowid = 'rowid', tokenize = 'brinka_fold');
CREATE TRIGGER item_contents_search_insert AFTER INSERT ON item_contents
    WHEN new.body IS NOT NULL BEGIN
    INSERT INTO content_search (rowid, body) VALUES (new.rowid, new.body);
END;
CREATE TRIGGER item_contents_search_delete AFTER DELETE ON item_contents
    WHEN old.body IS NOT NULL BEGIN
    INSERT INTO content_search (content_search, rowid, body) VALUES ('delete', old.rowid, old.body);
END;
CREATE TRIGGER item_contents_search_update AFTER UPDATE OF body ON item_contents BEGIN
    INSERT INTO content_search (content_search, rowid, body)
        SELECT 'delete', old.rowid, old.body WHERE old.body IS NOT NULL;
    INSERT INTO content_search (rowid, body) SELECT new.rowid, new.body WHERE new.body IS NOT NULL;
END;
INSERT INTO content_search (content_search) VALUES ('rebuild');
)";

void addContentSearch(SqliteConnection& connection) {
    connection.execute(QString::fromLatin1(kCreateContentSearch));
}

// How many rows the list shows, per collection (`unsorted` 1 for none),
// pinned or not and with the link found gone or not: what the list's total
// reads instead of counting the rows. The triggers keep it in the same
// transaction as every write to items_table.
const char* const kCreateItemCounts = R"(
DROP TRIGGER IF EXISTS item_counts_insert;
DROP TRIGGER IF EXISTS item_counts_delete;
DROP TRIGGER IF EXISTS item_counts_update;
DROP TABLE IF EXISTS item_counts;
CREATE TABLE item_counts (
    unsorted INTEGER NOT NULL,
    collection INTEGER NOT NULL,
    is_pinned INTEGER NOT NULL,
    is_gone INTEGER NOT NULL,
    n INTEGER NOT NULL,
    PRIMARY KEY (unsorted, collection, is_pinned, is_gone)
) WITHOUT ROWID;
CREATE TRIGGER item_counts_insert AFTER INSERT ON items_table
    WHEN new.deleted_at IS NULL BEGIN
    INSERT INTO item_counts VALUES (new.collection_id IS NULL, ifnull(new.collection_id, 0),
                                    new.is_pinned, ifnull(new.link_status = 'gone', 0), 1)
        ON CONFLICT DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER item_counts_delete AFTER DELETE ON items_table
    WHEN old.deleted_at IS NULL BEGIN
    UPDATE item_counts SET n = n - 1
        WHERE unsorted = (old.collection_id IS NULL) AND collection = ifnull(old.collection_id, 0)
        AND is_pinned = old.is_pinned AND is_gone = ifnull(old.link_status = 'gone', 0);
END;
CREATE TRIGGER item_counts_update
    AFTER UPDATE OF deleted_at, collection_id, is_pinned, link_status ON items_table BEGIN
    UPDATE item_counts SET n = n - 1
        WHERE old.deleted_at IS NULL
        AND unsorted = (old.collection_id IS NULL) AND collection = ifnull(old.collection_id, 0)
        AND is_pinned = old.is_pinned AND is_gone = ifnull(old.link_status = 'gone', 0);
    INSERT INTO item_counts
        SELECT new.collection_id IS NULL, ifnull(new.collection_id, 0), new.is_pinned,
               ifnull(new.link_status = 'gone', 0), 1
        WHERE new.deleted_at IS NULL
        ON CONFLICT DO UPDATE SET n = n + 1;
END;
INSERT INTO item_counts
    SELECT collection_id IS NULL, ifnull(collection_id, 0), is_pinned,
           ifnull(link_status = 'gone', 0), count(*)
    FROM items_table WHERE deleted_at IS NULL GROUP BY 1, 2, 3, 4;
)";

void addItemCounts(SqliteConnection& connection) {
    connection.execute(QString::fromLatin1(kCreateItemCounts));
}

void createItems(SqliteConnection& connection) {
    connection.execute(createItemsTable());
    addItemsIndexes(connection);
    addNormalizedAddresses(connection);
    addItemsLinkHealth(connection);
    addItemsEditTime(connection);
    addConflicts(connection);
    addItemsCollectionIndex(connection);
    addItemContents(connection);
    addContentSearch(connection);
    addItemCounts(connection);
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
        {table, QStringLiteral("item_contents")},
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
            // The items' readable copies.
            {15, addItemContents, QStringLiteral("item_contents")},
            // The search index can be filled after a bulk load of rows.
            {16, addSearchBacklog, {}},
            // The words of the readable copies, over the copies kept.
            {17, addContentSearch, {}},
            // The list's totals, over the rows kept.
            {18, addItemCounts, {}},
            // The addresses' normalised form as the backend computes it.
            {19, renormalizeAddresses, {}},
        },
    };
}

} // namespace brinka
