#pragma once

#include "core/database/app_database.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"
#include "modules/items/data/items_table.h"

#include "core/services/sync/outbox_store.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <memory>

namespace brinka {

// The first rows of the list and how many the filter matches in all.
struct ItemsWindow {
    QList<ItemModel> items;
    int total = 0;
};

// A field of an item that this device and another changed both: the item
// shows the newer edit, and the note keeps both values (JSON as the backend
// names the column) until the user picks one.
struct ItemConflict {
    QString itemId;
    QString field;
    QJsonValue mine;
    QJsonValue theirs;
    bool operator==(const ItemConflict&) const = default;
};

// Turns items into rows of the local database and back.
class ItemLocalDataSource {
public:
    explicit ItemLocalDataSource(std::shared_ptr<AppDatabase> database);

    // In the database's order. Throws DatabaseError, or JsonFormatError for a
    // row whose JSON columns are damaged.
    QCoro::Task<QList<ItemModel>> getItems(std::optional<ItemsFilterModel> filter);
    // The list a window at a time: its first `limit` rows with the total, and
    // the `limit` rows after a row.
    QCoro::Task<ItemsWindow> getFirstItems(std::optional<ItemsFilterModel> filter, int limit);
    QCoro::Task<QList<ItemModel>> getItemsAfter(std::optional<ItemsFilterModel> filter,
                                                ItemsKey after, int limit);
    QCoro::Task<std::optional<ItemModel>> getItem(QString id);
    // See ItemsTable::findByAddress and getDuplicates.
    QCoro::Task<std::optional<ItemModel>> findByAddress(QString url, QString exceptId);
    QCoro::Task<QList<ItemModel>> getDuplicates();
    // See ItemsTable::getTagUses.
    QCoro::Task<QList<TagUse>> getTagUses();
    // The items a page fetch may fill, a page at a time (see ItemsTable).
    QCoro::Task<QList<ItemModel>> getUncheckedWithoutDetails(std::optional<UncheckedKey> after,
                                                             int limit);
    QCoro::Task<int> countUncheckedWithoutDetails();
    // Items without an id cannot be stored and are left out; one batch.
    QCoro::Task<> upsertItems(QList<ItemModel> items);
    QCoro::Task<> hardDeleteItems(QStringList ids);
    // Rows as the backend has them: a page of the sync (the rows it brought
    // and the ids it removed) or an answer, in one transaction. A row with a
    // change of this device still waiting keeps it (see ItemsTable).
    QCoro::Task<> storePage(QList<ItemModel> items, QStringList deletedIds);
    // The search index during a bulk load (see ItemsTable).
    QCoro::Task<> deferSearchIndex();
    QCoro::Task<bool> indexSearchBacklog(int limit);
    // A change the user made: the rows as they look now, the rows gone, and
    // the outbox entries that carry it to the backend, in one transaction;
    // with `endsNote` (an item id and a field), that conflict note goes in
    // the same transaction.
    QCoro::Task<> recordChange(QList<ItemModel> rows, QStringList deletedIds,
                               QList<OutboxEntry> entries,
                               std::optional<std::pair<QString, QString>> endsNote = std::nullopt);
    // The ids as the mirror holds them now: an id the device made for a row
    // the backend has numbered since becomes the backend's.
    QCoro::Task<QStringList> currentIds(QStringList ids);
    // The conflict notes of an item, of every item (their ids), and the end
    // of one.
    QCoro::Task<QList<ItemConflict>> conflictsOf(QString itemId);
    QCoro::Task<QSet<QString>> conflictedIds();
    QCoro::Task<> removeConflict(QString itemId, QString field);
    // The names the mirror has for these collections (those it has).
    QCoro::Task<QHash<qint64, QString>> collectionNames(QList<qint64> ids);
    QCoro::Task<> clearAll();

    [[nodiscard]] const std::shared_ptr<AppDatabase>& database() const { return m_database; }

    // Writes notes (replacing the note of the same item and field); on the
    // database thread, inside the caller's transaction.
    static void writeConflicts(SqliteConnection& connection, const QList<ItemConflict>& conflicts);

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace brinka
