#include "modules/items/data/datasources/item_local_data_source.h"

#include "modules/items/data/items_table.h"

namespace brinka {

ItemLocalDataSource::ItemLocalDataSource(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database)) {}

QCoro::Task<QList<ItemModel>>
ItemLocalDataSource::getItems(std::optional<ItemsFilterModel> filter) {
    // Keep the database alive for the whole wait, whatever happens to this source.
    const auto database = m_database;
    const QList<ItemRow> rows = co_await ItemsTable(*database).getItems(std::move(filter));
    QList<ItemModel> items;
    items.reserve(rows.size());
    for (const auto& row : rows)
        items.append(toItemModel(row));
    co_return items;
}

QCoro::Task<> ItemLocalDataSource::upsertItems(QList<ItemModel> items) {
    QList<ItemsTableCompanion> rows;
    rows.reserve(items.size());
    for (const auto& item : items) {
        if (item.id)
            rows.append(toCompanion(item));
    }
    return ItemsTable(*m_database).upsertItems(std::move(rows));
}

QCoro::Task<> ItemLocalDataSource::hardDeleteItems(QStringList ids) {
    return ItemsTable(*m_database).hardDeleteItems(std::move(ids));
}

QCoro::Task<> ItemLocalDataSource::clearAll() {
    return m_database->clearAll();
}

} // namespace brinka
