#pragma once

#include "core/database/app_database.h"
#include "core/database/column_value.h"
#include "modules/collections/data/collection_model.h"

#include <QList>
#include <QSet>
#include <optional>

namespace brinka {

class SqliteConnection;

// A row of collections_table as read back.
struct CollectionRow {
    qint64 id = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QString> name;
    std::optional<QString> parentJson;
    std::optional<QString> pathJson;
    std::optional<QString> breadCrumbJson;
    std::optional<QString> icon;
    std::optional<QString> childrenJson;
    bool isPublic = false;
    double position = 0;
    std::optional<QString> shareToken;
    std::optional<qint64> parentId;
    bool pinned = false;

    bool operator==(const CollectionRow&) const = default;
};

// A write to collections_table; only present columns are written.
struct CollectionsTableCompanion {
    ColumnValue<qint64> id;
    ColumnValue<std::optional<QDateTime>> createdAt;
    ColumnValue<std::optional<QString>> name;
    ColumnValue<std::optional<QString>> parentJson;
    ColumnValue<std::optional<QString>> pathJson;
    ColumnValue<std::optional<QString>> breadCrumbJson;
    ColumnValue<std::optional<QString>> icon;
    ColumnValue<std::optional<QString>> childrenJson;
    ColumnValue<bool> isPublic;
    ColumnValue<double> position;
    ColumnValue<std::optional<QString>> shareToken;
    ColumnValue<std::optional<qint64>> parentId;
    ColumnValue<bool> pinned;

    bool operator==(const CollectionsTableCompanion&) const = default;
};

// The collections of the mirror (collections_table).
class CollectionsTable {
public:
    explicit CollectionsTable(AppDatabase& database) : m_db(database) {}

    // The children of parentId, or the roots when absent; pinned first, then
    // by position.
    QCoro::Task<QList<CollectionRow>> getCollections(std::optional<qint64> parentId);
    QCoro::Task<QList<CollectionRow>> getPinnedCollections();
    QCoro::Task<> upsertCollections(QList<CollectionsTableCompanion> rows);
    // Deletes one row only: its children and items stay.
    QCoro::Task<> deleteCollectionLocal(qint64 id);
    QCoro::Task<std::optional<CollectionRow>> getCollectionById(qint64 id);
    // Deletes every collection whose id is not in keepIds.
    QCoro::Task<> deleteCollectionsNotIn(QList<qint64> keepIds);

    // A load's answer: the backend's rows, except those the device changed
    // and has not sent yet (a change waiting in the outbox, or a row the
    // device made, with a negative id): the answer does not have those
    // changes yet. `unsentAtRequest` (unsent() as the load's request began)
    // are held back too: their changes may have been sent after the backend
    // answered. A device id among them counts under the backend's id too.
    QCoro::Task<> storeFromBackend(QList<CollectionsTableCompanion> rows,
                                   QSet<qint64> unsentAtRequest = {});
    // Deletes every row not in keepIds, except those the device changed and
    // has not sent yet, or had not as the request began.
    QCoro::Task<> keepOnlyFromBackend(QList<qint64> keepIds, QSet<qint64> unsentAtRequest = {});
    // collections_mirror::unsent() on the database thread.
    QCoro::Task<QSet<qint64>> unsentRows();

private:
    AppDatabase& m_db;
};

// The same table, for a caller that already runs on the database thread
// inside its own transaction (a change and its outbox entry written
// together).
namespace collections_mirror {

[[nodiscard]] std::optional<CollectionRow> read(SqliteConnection& c, qint64 id);
void write(SqliteConnection& c, const CollectionsTableCompanion& row);
// The row and every row under it (the backend deletes a collection's
// descendants with it).
void removeWithDescendants(SqliteConnection& c, qint64 id);
// The position after the last of `parentId`'s children (the roots without
// one), as the backend gives a new collection.
[[nodiscard]] double nextPosition(SqliteConnection& c, std::optional<qint64> parentId);
// The backend numbered the row the device made as `from`: the row, its
// children's parent, and the items in it are named by `to` from now on.
void rekey(SqliteConnection& c, qint64 from, qint64 to);
// The items in `id` show it as the mirror has it now: the copy each item row
// keeps of its collection takes the row's name and icon.
void refreshItemCopies(SqliteConnection& c, qint64 id);
// The row `id` is gone for good: its children become roots and its items
// belong to no collection.
void forget(SqliteConnection& c, qint64 id);
// The rows the device changed and has not sent yet (the outbox's targets
// of collections, and every device-made row).
[[nodiscard]] QSet<qint64> unsent(SqliteConnection& c);

} // namespace collections_mirror

// Every column is marked present, so an upsert replaces the whole row.
// Throws std::invalid_argument for a collection without an id.
[[nodiscard]] CollectionsTableCompanion toCompanion(const CollectionModel& collection);
// Throws JsonFormatError when a JSON column does not hold what it should.
[[nodiscard]] CollectionModel toCollectionModel(const CollectionRow& row);

} // namespace brinka
