#pragma once

#include "core/database/app_database.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"
#include "modules/items/data/items_table.h"

#include <QCoroTask>
#include <memory>

namespace brinka {

// Turns items into rows of the local database and back.
class ItemLocalDataSource {
public:
    explicit ItemLocalDataSource(std::shared_ptr<AppDatabase> database);

    // In the database's order. Throws DatabaseError, or JsonFormatError for a
    // row whose JSON columns are damaged.
    QCoro::Task<QList<ItemModel>> getItems(std::optional<ItemsFilterModel> filter);
    // Items without an id cannot be stored and are left out; one batch.
    QCoro::Task<> upsertItems(QList<ItemModel> items);
    QCoro::Task<> hardDeleteItems(QStringList ids);
    QCoro::Task<> clearAll();

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace brinka
