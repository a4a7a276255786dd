#include "core/database/schema.h"

#include "core/database/database_error.h"
#include "core/database/sqlite_connection.h"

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
    PRIMARY KEY (id)
))";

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

void rebuildItemsTable(SqliteConnection& connection) {
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS items_table"));
    connection.execute(QString::fromLatin1(kCreateItemsTable));
}

void rebuildCollectionsTable(SqliteConnection& connection) {
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS collections_table"));
    connection.execute(QString::fromLatin1(kCreateCollectionsTable));
}

// An upgrade step applies to files older than its target version.
struct UpgradeStep {
    int targetVersion;
    void (*apply)(SqliteConnection&);
    const char* table;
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
            connection.execute(QString::fromLatin1(kCreateItemsTable));
            connection.execute(QString::fromLatin1(kCreateCollectionsTable));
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
        if (!rebuilt.contains(QLatin1String(step.table)))
            rebuilt.append(QLatin1String(step.table));
    }
    return rebuilt;
}

} // namespace brinka
