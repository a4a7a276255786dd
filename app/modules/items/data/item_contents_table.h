#pragma once

#include "modules/items/data/item_content.h"
#include "modules/items/data/item_content_repository.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brinka {

class SqliteConnection;

// The mirror's readable copies (item_contents). Each function runs on the
// database thread, inside the caller's transaction where it writes.
//
// A row is one of: a copy (`blocks_json` holds the article's blocks, an
// empty list for a page without one), the fetches that failed so far (no
// `extracted_at`), or a copy this device does not keep (the setting): its
// title, size and times stay, `body` and `blocks_json` are NULL, and it
// tells the copy-making pass that the backend has the copy already.
namespace item_contents_mirror {

// The newest items this many that NewestAndPinned keeps, besides the pinned.
inline constexpr int kNewestKept = 1000;

// The row of `itemId` as the mirror has it; a copy not kept here reads as
// absent.
[[nodiscard]] std::optional<ItemContent> read(SqliteConnection& c, const QString& itemId);
// Whether the row of `itemId` is a copy this device does not keep.
[[nodiscard]] bool isKeptElsewhere(SqliteConnection& c, const QString& itemId);
// Writes a copy; `pending` marks it made here and not sent yet.
void write(SqliteConnection& c, const ItemContent& content, bool pending);
// Rows the backend sent: a row with a copy of this device's still waiting
// to be sent, and a row of an item the mirror does not have, are left out;
// a row the setting does not keep is written without its text. Returns the
// items whose row was written.
QStringList storeSynced(SqliteConnection& c, const QList<ItemContent>& rows, CopiesKept kept);
// The copy was sent as `sent` (the text the backend has): it is no longer
// pending, and carries the backend's time, unless a newer one was made
// since (that one is sent next).
void markSent(SqliteConnection& c, const QString& itemId, const ItemContent& sent,
              const QString& updatedAt);
// A fetch failed: counted, and the next try put off (later each time).
void recordFailure(SqliteConnection& c, const QString& itemId, const QString& failure,
                   const QDateTime& now);
void remove(SqliteConnection& c, const QString& itemId);
// Items whose copy is to be made now (newest first), and how many wait.
[[nodiscard]] QStringList idsWithoutCopy(SqliteConnection& c, CopiesKept kept,
                                         const QDateTime& now, int limit);
[[nodiscard]] int countWithoutCopy(SqliteConnection& c, CopiesKept kept, const QDateTime& now);
// Drops the text of the copies the setting does not keep (never one still
// waiting to be sent); returns how many rows changed.
int prune(SqliteConnection& c, CopiesKept kept);
// The copies of `itemIds` the mirror holds, for an export.
[[nodiscard]] QList<ItemContent> readMany(SqliteConnection& c, const QStringList& itemIds);

// When the try after `attempts` failed fetches is due.
[[nodiscard]] QDateTime nextTry(const QDateTime& now, int attempts);

} // namespace item_contents_mirror

} // namespace brinka
