#include "modules/items/data/datasources/item_local_data_source.h"

#include "modules/items/data/items_table.h"

namespace brinka {

ItemLocalDataSource::ItemLocalDataSource(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database)) {}

namespace {

QList<ItemModel> toItemModels(const QList<ItemRow>& rows) {
    QList<ItemModel> items;
    items.reserve(rows.size());
    for (const auto& row : rows)
        items.append(toItemModel(row));
    return items;
}

} // namespace

// Each read keeps the database alive for the whole wait, whatever happens to
// this source.

QCoro::Task<QList<ItemModel>>
ItemLocalDataSource::getItems(std::optional<ItemsFilterModel> filter) {
    const auto database = m_database;
    co_return toItemModels(co_await ItemsTable(*database).getItems(std::move(filter)));
}

QCoro::Task<ItemsWindow> ItemLocalDataSource::getFirstItems(std::optional<ItemsFilterModel> filter,
                                                            int limit) {
    const auto database = m_database;
    const ItemRowsPage page =
        co_await ItemsTable(*database).getFirstItems(std::move(filter), limit);
    co_return ItemsWindow{toItemModels(page.rows), page.total};
}

QCoro::Task<QList<ItemModel>>
ItemLocalDataSource::getItemsAfter(std::optional<ItemsFilterModel> filter, ItemsKey after,
                                   int limit) {
    const auto database = m_database;
    std::optional<ItemsKey> key = std::move(after);
    co_return toItemModels(
        co_await ItemsTable(*database).getItems(std::move(filter), std::move(key), limit));
}

QCoro::Task<std::optional<ItemModel>> ItemLocalDataSource::getItem(QString id) {
    const auto database = m_database;
    const auto row = co_await ItemsTable(*database).getItem(std::move(id));
    co_return row ? std::optional(toItemModel(*row)) : std::nullopt;
}

QCoro::Task<std::optional<ItemModel>> ItemLocalDataSource::findByAddress(QString url,
                                                                         QString exceptId) {
    const auto database = m_database;
    const auto row =
        co_await ItemsTable(*database).findByAddress(std::move(url), std::move(exceptId));
    co_return row ? std::optional(toItemModel(*row)) : std::nullopt;
}

QCoro::Task<QList<ItemModel>> ItemLocalDataSource::getDuplicates() {
    const auto database = m_database;
    co_return toItemModels(co_await ItemsTable(*database).getDuplicates());
}

QCoro::Task<QList<ItemModel>>
ItemLocalDataSource::getUncheckedWithoutDetails(std::optional<UncheckedKey> after, int limit) {
    const auto database = m_database;
    co_return toItemModels(
        co_await ItemsTable(*database).getUncheckedWithoutDetails(std::move(after), limit));
}

QCoro::Task<int> ItemLocalDataSource::countUncheckedWithoutDetails() {
    const auto database = m_database;
    co_return co_await ItemsTable(*database).countUncheckedWithoutDetails();
}

QCoro::Task<> ItemLocalDataSource::upsertItems(QList<ItemModel> items) {
    return storePage(std::move(items), {});
}

QCoro::Task<> ItemLocalDataSource::storePage(QList<ItemModel> items, QStringList deletedIds) {
    QList<ItemsTableCompanion> rows;
    rows.reserve(items.size());
    for (const auto& item : items) {
        if (item.id)
            rows.append(toCompanion(item));
    }
    return ItemsTable(*m_database).upsertAndDelete(std::move(rows), std::move(deletedIds));
}

QCoro::Task<> ItemLocalDataSource::hardDeleteItems(QStringList ids) {
    return ItemsTable(*m_database).hardDeleteItems(std::move(ids));
}

QCoro::Task<> ItemLocalDataSource::clearAll() {
    return m_database->clearAll();
}

} // namespace brinka
