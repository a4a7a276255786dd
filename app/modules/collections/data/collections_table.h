#pragma once

#include "core/database/app_database.h"
#include "core/database/column_value.h"
#include "modules/collections/data/collection_model.h"

#include <QList>
#include <optional>

namespace brinka {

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

private:
    AppDatabase& m_db;
};

// Every column is marked present, so an upsert replaces the whole row.
// Throws std::invalid_argument for a collection without an id.
[[nodiscard]] CollectionsTableCompanion toCompanion(const CollectionModel& collection);
// Throws JsonFormatError when a JSON column does not hold what it should.
[[nodiscard]] CollectionModel toCollectionModel(const CollectionRow& row);

} // namespace brinka
