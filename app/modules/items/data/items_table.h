#pragma once

#include "core/database/app_database.h"
#include "core/database/column_value.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/tag_use.h"
#include "modules/items/data/items_filter_model.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace brinka {

// A row of items_table as read back.
struct ItemRow {
    QString id;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<QString> url;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> contentType;
    std::optional<QString> tagsJson;
    std::optional<QString> collectionJson;
    std::optional<qint64> collectionId;
    std::optional<QString> platform;
    std::optional<QString> relatedLinksJson;
    std::optional<QString> color;
    bool isPinned = false;
    std::optional<QString> updatedAtExact;
    // The address as normalizedUrl gives it; absent without an address.
    std::optional<QString> urlNormalized;
    std::optional<QString> linkStatus;
    std::optional<QDateTime> linkCheckedAt;
    std::optional<QDateTime> editedAt;
    // For a row a search found in its readable copy only: the words around
    // the match, the matched words between kSnippetMarkStart and
    // kSnippetMarkEnd. Not a column.
    std::optional<QString> snippet;

    bool operator==(const ItemRow&) const = default;
};

// A write to items_table; only present columns are written.
struct ItemsTableCompanion {
    ColumnValue<QString> id;
    ColumnValue<std::optional<QDateTime>> createdAt;
    ColumnValue<std::optional<QDateTime>> updatedAt;
    ColumnValue<std::optional<QDateTime>> deletedAt;
    ColumnValue<std::optional<QString>> url;
    ColumnValue<std::optional<QString>> title;
    ColumnValue<std::optional<QString>> description;
    ColumnValue<std::optional<QString>> thumbnailUrl;
    ColumnValue<std::optional<QString>> contentType;
    ColumnValue<std::optional<QString>> tagsJson;
    ColumnValue<std::optional<QString>> collectionJson;
    ColumnValue<std::optional<qint64>> collectionId;
    ColumnValue<std::optional<QString>> platform;
    ColumnValue<std::optional<QString>> relatedLinksJson;
    ColumnValue<std::optional<QString>> color;
    ColumnValue<bool> isPinned;
    ColumnValue<std::optional<QString>> updatedAtExact;
    ColumnValue<std::optional<QString>> urlNormalized;
    ColumnValue<std::optional<QString>> linkStatus;
    ColumnValue<std::optional<QDateTime>> linkCheckedAt;
    ColumnValue<std::optional<QDateTime>> editedAt;

    bool operator==(const ItemsTableCompanion&) const = default;
};

// A row's place in the list's order (pinned first, newest first, then by
// id): where the next page of the list begins. A search lists the rows it
// finds in their title, description, address, tags or site first, then
// those it finds in their readable copy only (`bodyOnly`), each part in the
// list's order.
struct ItemsKey {
    bool bodyOnly = false;
    bool isPinned = false;
    qint64 createdOrder = 0; // created_at in seconds, 0 when absent
    QString idOrder;         // listIdOrder() of the id
    bool operator==(const ItemsKey&) const = default;
};
[[nodiscard]] ItemsKey listKeyOf(const ItemModel& item);
// How the list orders ids within one second: the backend's ids as numbers,
// then ids made on the device (see the mirror's id_order column).
[[nodiscard]] QString listIdOrder(const QString& id);

// Where a walk over the items not yet checked goes on: newest first, then by id.
struct UncheckedKey {
    qint64 createdOrder = 0;
    QString id;
    bool operator==(const UncheckedKey&) const = default;
};
[[nodiscard]] UncheckedKey uncheckedKeyOf(const ItemModel& item);

// The first rows of the list and how many rows the filter matches in all.
struct ItemRowsPage {
    QList<ItemRow> rows;
    int total = 0;
};

// The items of the mirror (items_table).
class ItemsTable {
public:
    explicit ItemsTable(AppDatabase& database) : m_db(database) {}

    // Items that are not deleted, in the list's order: all of them, or
    // `limit` rows (when not negative) after the row `after`.
    QCoro::Task<QList<ItemRow>> getItems(std::optional<ItemsFilterModel> filter = std::nullopt,
                                         std::optional<ItemsKey> after = std::nullopt,
                                         int limit = -1);
    QCoro::Task<ItemRowsPage> getFirstItems(std::optional<ItemsFilterModel> filter, int limit);
    QCoro::Task<std::optional<ItemRow>> getItem(QString id);
    // The newest item, other than `exceptId`, whose address is `url` once
    // both are normalised.
    QCoro::Task<std::optional<ItemRow>> findByAddress(QString url, QString exceptId);
    // The items whose address another item shares, group after group (the
    // group with the newest item first), newest first within a group.
    QCoro::Task<QList<ItemRow>> getDuplicates();
    // Every tag the items that are not deleted carry, as written, with the
    // number of items carrying it.
    QCoro::Task<QList<TagUse>> getTagUses();
    // Items whose link was never checked and that have neither a description
    // nor a thumbnail (what a page fetch can fill): `limit` rows after
    // `after`, newest first; and how many there are in all.
    QCoro::Task<QList<ItemRow>> getUncheckedWithoutDetails(std::optional<UncheckedKey> after,
                                                           int limit);
    QCoro::Task<int> countUncheckedWithoutDetails();
    // Insert, or replace the columns given, per row.
    QCoro::Task<> upsertItems(QList<ItemsTableCompanion> rows);
    QCoro::Task<> hardDeleteItems(QStringList ids);
    // Both in one transaction: a page of the sync is stored whole or not.
    QCoro::Task<> upsertAndDelete(QList<ItemsTableCompanion> rows, QStringList deletedIds);

    // Rows as the backend has them (a sync page, an answer): rows with
    // changes of this device still waiting keep those changes; deletions
    // apply. One transaction. Items without an id are left out.
    QCoro::Task<> storeFromBackend(QList<ItemModel> items, QStringList deletedIds);
    // Rows stored from now on stay out of the search index until
    // indexSearchBacklog() adds them, `limit` at a time; true while rows are
    // left (see deferSearchIndexing). A search finds them all the same.
    QCoro::Task<> deferSearchIndex();
    QCoro::Task<bool> indexSearchBacklog(int limit);
    // The writes above for a job of the database thread that also writes
    // other tables in the same transaction (the caller opens it).
    static void writeRows(SqliteConnection& connection, const QList<ItemsTableCompanion>& rows);
    static void removeRows(SqliteConnection& connection, const QStringList& ids);
    // The row the device called `from` is the backend's row `to` now.
    static void rekey(SqliteConnection& connection, const QString& from, const QString& to);

private:
    // Before a search reads on the list's connection: the rows a bulk load
    // left out of the search index go in, on the writer.
    QCoro::Task<> catchUpBeforeSearch(const std::optional<ItemsFilterModel>& filter);

    AppDatabase& m_db;
};

// Every column is marked present, so an upsert replaces the whole row.
// Throws std::invalid_argument for an item without an id.
[[nodiscard]] ItemsTableCompanion toCompanion(const ItemModel& item);
// Throws JsonFormatError when a JSON column does not hold what it should.
[[nodiscard]] ItemModel toItemModel(const ItemRow& row);

} // namespace brinka
