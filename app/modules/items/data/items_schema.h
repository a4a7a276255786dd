#pragma once

#include "core/database/schema.h"

namespace brinka {

// The items' tables in the mirror: the rows, their list indexes and search
// index, and the conflict notes.
[[nodiscard]] SchemaPart itemsSchema();

class SqliteConnection;

// The search index during a bulk load. deferSearchIndexing() makes the rows
// stored from then on skip the index (the sync's pages are stored without
// it); indexSearchBacklog() adds up to `limit` of them (0: all) in one
// transaction and tells whether any are left; ensureSearchIndexed() adds
// every row still left out, and costs one read of a one-row table when
// none is. A search calls it before it reads items_search, so it finds
// every row the table holds. The rows the index lacks are those from
// items_search_backlog.from_rowid on; no row there means none.
void deferSearchIndexing(SqliteConnection& connection);
bool indexSearchBacklog(SqliteConnection& connection, int limit);
void ensureSearchIndexed(SqliteConnection& connection);

} // namespace brinka
