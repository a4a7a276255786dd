#pragma once

#include <QStringList>

namespace brinka {

class SqliteConnection;

// The version of the tables this build reads and writes.
inline constexpr int kSchemaVersion = 13;

// Creates the tables in a new file or upgrades an older one, one transaction
// per step. Throws DatabaseError for a file written by a newer version.
// Returns the tables that were created or rebuilt empty: whatever was known
// about their rows (a sync cursor) no longer holds.
QStringList prepareSchema(SqliteConnection& connection);

} // namespace brinka
