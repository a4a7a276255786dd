#pragma once

namespace brinka {

class SqliteConnection;

// The version of the tables this build reads and writes.
inline constexpr int kSchemaVersion = 6;

// Creates the tables in a new file or upgrades an older one, one transaction
// per step. Throws DatabaseError for a file written by a newer version.
void prepareSchema(SqliteConnection& connection);

} // namespace brinka
