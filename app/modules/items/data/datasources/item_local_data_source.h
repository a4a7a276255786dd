#pragma once

#include "core/database/app_database.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"
#include "modules/items/data/items_table.h"

#include <QCoroTask>
#include <memory>

namespace brinka {

// The first rows of the list and how many the filter matches in all.
struct ItemsWindow {
    QList<ItemModel> items;
    int total = 0;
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
    // The items a page fetch may fill, a page at a time (see ItemsTable).
    QCoro::Task<QList<ItemModel>> getUncheckedWithoutDetails(std::optional<UncheckedKey> after,
                                                             int limit);
    QCoro::Task<int> countUncheckedWithoutDetails();
    // Items without an id cannot be stored and are left out; one batch.
    QCoro::Task<> upsertItems(QList<ItemModel> items);
    QCoro::Task<> hardDeleteItems(QStringList ids);
    // A page of the sync: the rows it brought and the ids it removed, in one
    // transaction.
    QCoro::Task<> storePage(QList<ItemModel> items, QStringList deletedIds);
    QCoro::Task<> clearAll();

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace brinka
