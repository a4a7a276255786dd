/*
 * Defines the mirror table for collections and the steps that bring an older database up to it. A
 * new database and the steps share one CREATE statement, so both end with the same columns.
 */
#include "modules/collections/data/collections_schema.h"

#include "core/database/sqlite_connection.h"

namespace brinka {

namespace {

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

void createCollections(SqliteConnection& connection) {
    connection.execute(QString::fromLatin1(kCreateCollectionsTable));
}

// Keeps no rows: the table comes back empty. The DROP has to come first because the CREATE fails
// when the table exists.
void rebuildCollectionsTable(SqliteConnection& connection) {
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS collections_table"));
    createCollections(connection);
}

} // namespace

SchemaPart collectionsSchema() {
    const QString table = QStringLiteral("collections_table");
    // Since each step rebuilds with the current columns, running several in a row ends the same as
    // running the last.
    return SchemaPart{
        QStringLiteral("collections"),
        createCollections,
        {table},
        {
            {4, rebuildCollectionsTable, table},
            {5, rebuildCollectionsTable, table},
            {6, rebuildCollectionsTable, table},
        },
    };
}

} // namespace brinka
