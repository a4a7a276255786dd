#include "core/database/schema.h"

#include "core/database/database_error.h"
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
const char* const kCreateItemsSearch = R"(
DROP TRIGGER IF EXISTS items_search_insert;
DROP TRIGGER IF EXISTS items_search_delete;
DROP TRIGGER IF EXISTS items_search_update;
DROP TABLE IF EXISTS items_search;
CREATE VIRTUAL TABLE items_search
    USING fts5(title, description, url, tags, platform, tokenize = 'trigram');
CREATE TRIGGER items_search_insert AFTER INSERT ON items_table BEGIN
    INSERT INTO items_search (rowid, title, description, url, tags, platform)
    SELECT new.rowid, new.title, new.description, new.url,
           CASE WHEN json_valid(new.tags_json) THEN
               (SELECT group_concat(value, char(10)) FROM json_each(new.tags_json)) END,
           new.platform
    WHERE new.deleted_at IS NULL;
END;
CREATE TRIGGER items_search_delete AFTER DELETE ON items_table BEGIN
    DELETE FROM items_search WHERE rowid = old.rowid;
END;
CREATE TRIGGER items_search_update
    AFTER UPDATE OF title, description, url, tags_json, platform, deleted_at ON items_table BEGIN
    DELETE FROM items_search WHERE rowid = old.rowid;
    INSERT INTO items_search (rowid, title, description, url, tags, platform)
    SELECT new.rowid, new.title, new.description, new.url,
           CASE WHEN json_valid(new.tags_json) THEN
               (SELECT group_concat(value, char(10)) FROM json_each(new.tags_json)) END,
           new.platform
    WHERE new.deleted_at IS NULL;
END;
INSERT INTO items_search (rowid, title, description, url, tags, platform)
    SELECT rowid, title, description, url,
           CASE WHEN json_valid(tags_json) THEN
               (SELECT group_concat(value, char(10)) FROM json_each(tags_json)) END,
           platform
    FROM items_table WHERE deleted_at IS NULL;
)";

// An INTEGER PRIMARY KEY is SQLite's row id: the value is assigned when a
// row is inserted without one.
const char* const kCreateCollectionsTable = R"(
CREATE TABLE collections_table (
    id INTEGER NOT NULL PRIMARY KEY,
    created_at INTEGER NULL,
    name TEXT NULL,
    parent_json TEXT NULL,
    path_json TEXT NULL,
    bread_crumb_json TEXT NULL,
    icon TEXT NULL,
    children_json TEXT NULL,
    is_public INTEGER NOT NULL DEFAULT 0 CHECK ("is_public" IN (0, 1)),
    position REAL NOT NULL DEFAULT 0.0,
    share_token TEXT NULL,
    parent_id INTEGER NULL,
    pinned INTEGER NOT NULL DEFAULT 0 CHECK ("pinned" IN (0, 1))
))";

QString createItemsTable() {
    return QString::fromLatin1(kCreateItemsTable).arg(QLatin1String(kIdOrder));
}

bool hasColumn(SqliteConnection& connection, const QString& table, const QString& column) {
    auto& statement = connection.prepare(
        QStringLiteral("SELECT count(*) FROM pragma_table_xinfo(?) WHERE name = ?"));
    statement.bindText(1, table);
    statement.bindText(2, column);
    const bool found = statement.step() && statement.intAt(0) > 0;
    statement.reset();
    return found;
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
    connection.execute(QString::fromLatin1(kCreateItemsSearch));
}

// Each row's address in the form that finds the same link twice (see
// normalizedUrl), written with every row; the column is filled here for the
// rows the table holds. NULL for a row without an address. Safe to run again.
void addNormalizedAddresses(SqliteConnection& connection) {
    if (!hasColumn(connection, QStringLiteral("items_table"), QStringLiteral("url_normalized")))
        connection.execute(
            QStringLiteral("ALTER TABLE items_table ADD COLUMN url_normalized TEXT NULL"));
    QList<std::pair<qint64, QString>> rows;
    auto& read = connection.prepare(QStringLiteral(
        "SELECT rowid, url FROM items_table WHERE url_normalized IS NULL AND url <> ''"));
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

// Changes made on this device that the backend has not taken yet, in the
// order they were made; the backend's ids of rows the device made; and, per
// item and field, the value an edit lost to another device's newer one.
// None of it can be fetched again, so no upgrade ever rebuilds these.
const char* const kCreateOutbox = R"(
CREATE TABLE IF NOT EXISTS outbox (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL,
    target TEXT NOT NULL,
    label TEXT NULL,
    payload_json TEXT NOT NULL DEFAULT '{}',
    created_at INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    last_error TEXT NULL,
    refused INTEGER NOT NULL DEFAULT 0 CHECK ("refused" IN (0, 1))
);
CREATE INDEX IF NOT EXISTS outbox_target ON outbox (target);
CREATE TABLE IF NOT EXISTS outbox_ids (
    local_id TEXT NOT NULL PRIMARY KEY,
    remote_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS item_conflicts (
    item_id TEXT NOT NULL,
    field TEXT NOT NULL,
    mine_json TEXT NULL,
    theirs_json TEXT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (item_id, field)
);
)";

void addOutbox(SqliteConnection& connection) {
    connection.execute(QString::fromLatin1(kCreateOutbox));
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

void rebuildCollectionsTable(SqliteConnection& connection) {
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS collections_table"));
    connection.execute(QString::fromLatin1(kCreateCollectionsTable));
}

// An upgrade step applies to files older than its target version.
struct UpgradeStep {
    int targetVersion;
    void (*apply)(SqliteConnection&);
    const char* table; // the table it rebuilds empty, if any
};

// The stored rows are only a cache of the backend, so an upgrade rebuilds a
// changed table rather than converting it.
constexpr UpgradeStep kUpgradeSteps[] = {
    {2, rebuildItemsTable, "items_table"},
    {4, rebuildCollectionsTable, "collections_table"},
    {5, rebuildCollectionsTable, "collections_table"},
    {6, rebuildCollectionsTable, "collections_table"},
    // The exact change time beside the whole seconds.
    {7, rebuildItemsTable, "items_table"},
    // The list's indexes and the search index, over the rows kept.
    {8, addItemsIndexes, nullptr},
    // The addresses' normalised form, for finding a link saved twice.
    {9, addNormalizedAddresses, nullptr},
    // Link health, over the rows kept.
    {10, addItemsLinkHealth, nullptr},
    // Changes made offline, kept until the backend has them.
    {11, addOutbox, nullptr},
    // A second's rows in the order of their ids as numbers, over the rows kept.
    {12, orderListByIdOrder, nullptr},
    // Each item's edit time, over the rows kept.
    {13, addItemsEditTime, nullptr},
};

} // namespace

QStringList prepareSchema(SqliteConnection& connection) {
    const int version = connection.userVersion();
    if (version > kSchemaVersion)
        throw DatabaseError(
            QStringLiteral("The database file was written by a newer version of Brinka "
                           "(schema version %1; this version reads up to %2). Update Brinka "
                           "to open it.")
                .arg(version)
                .arg(kSchemaVersion));
    if (version == kSchemaVersion)
        return {};
    if (version == 0) {
        connection.transaction([&] {
            connection.execute(createItemsTable());
            addItemsIndexes(connection);
            addNormalizedAddresses(connection);
            addItemsLinkHealth(connection);
            addItemsEditTime(connection);
            connection.execute(QString::fromLatin1(kCreateCollectionsTable));
            addOutbox(connection);
            connection.setUserVersion(kSchemaVersion);
        });
        return {QStringLiteral("items_table"), QStringLiteral("collections_table")};
    }
    QStringList rebuilt;
    for (const auto& step : kUpgradeSteps) {
        if (version >= step.targetVersion)
            continue;
        connection.transaction([&] {
            step.apply(connection);
            connection.setUserVersion(step.targetVersion);
        });
        if (step.table && !rebuilt.contains(QLatin1String(step.table)))
            rebuilt.append(QLatin1String(step.table));
    }
    return rebuilt;
}

} // namespace brinka
