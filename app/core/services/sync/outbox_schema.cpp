#include "core/services/sync/outbox_schema.h"

#include "core/database/sqlite_connection.h"

namespace brinka {

namespace {

// Changes made on this device that the backend has not taken yet, in the
// order they were made, and the backend's ids of rows the device made. None
// of it can be fetched again, so no upgrade ever rebuilds these.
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
)";

void addOutbox(SqliteConnection& connection) {
    connection.execute(QString::fromLatin1(kCreateOutbox));
}

} // namespace

SchemaPart outboxSchema() {
    return SchemaPart{QStringLiteral("outbox"), addOutbox, {}, {{11, addOutbox, {}}}};
}

} // namespace brinka
