#include "modules/items/data/item_repository_impl.h"

#include "core/helpers/json_read.h"
#include "core/services/cache/cache_helper.h"

namespace brinka {

ItemRepositoryImpl::ItemRepositoryImpl(std::shared_ptr<ItemRemoteDataSource> remote,
                                       std::shared_ptr<ItemLocalDataSource> local)
    : m_remote(std::move(remote)), m_local(std::move(local)) {}

QCoro::Task<QList<ItemModel>>
ItemRepositoryImpl::getItemsFromDb(std::optional<ItemsFilterModel> filter) {
    return m_local->getItems(std::move(filter));
}

QCoro::Task<> ItemRepositoryImpl::upsertItems(QList<ItemModel> items) {
    return m_local->upsertItems(std::move(items));
}

QCoro::Task<> ItemRepositoryImpl::hardDeleteItems(QStringList ids) {
    return m_local->hardDeleteItems(std::move(ids));
}

QCoro::Task<Either<ItemsPage>> ItemRepositoryImpl::getItems(std::optional<ItemsFilterModel> filter,
                                                            qint64 offset) {
    return m_remote->getItems(std::move(filter), offset);
}

QCoro::Task<Either<ItemsPage>>
ItemRepositoryImpl::fetchDeltaItems(std::optional<ItemsFilterModel> filter, QDateTime since) {
    return m_remote->fetchDeltaItems(std::move(filter), std::move(since));
}

QCoro::Task<Either<ItemModel>> ItemRepositoryImpl::addItem(ItemModel item) {
    return m_remote->addItem(std::move(item));
}

QCoro::Task<Either<ItemModel>> ItemRepositoryImpl::updateItem(QString id, bool isPinned,
                                                              ItemUpdate changes) {
    return m_remote->updateItem(std::move(id), isPinned, std::move(changes));
}

QCoro::Task<Either<void>> ItemRepositoryImpl::deleteItem(QString id,
                                                         std::optional<QString> thumbnailUrl) {
    return m_remote->deleteItem(std::move(id), std::move(thumbnailUrl));
}

QCoro::Task<Either<QStringList>> ItemRepositoryImpl::bulkDeleteItems(QStringList ids) {
    return m_remote->bulkDeleteItems(std::move(ids));
}

QCoro::Task<Either<QList<ItemModel>>>
ItemRepositoryImpl::bulkUpdateCollection(QStringList ids, std::optional<qint64> parentId) {
    return m_remote->bulkUpdateCollection(std::move(ids), parentId);
}

std::optional<QDateTime> ItemRepositoryImpl::getLastSyncedAt() const {
    const QVariant stored = CacheHelper::getData(prefs::itemsLastSyncedAt);
    if (!stored.isValid())
        return std::nullopt;
    const QDateTime parsed = json::parseIsoDate(stored.toString());
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString ItemRepositoryImpl::lastSyncedAtText(const QDateTime& serverDate) {
    const QDateTime base = serverDate.isValid() ? serverDate : QDateTime::currentDateTimeUtc();
    return json::toIsoUtc(base.addSecs(-kSyncOverlap.count()));
}

void ItemRepositoryImpl::saveLastSyncedAt(QDateTime serverDate) {
    CacheHelper::saveData(prefs::itemsLastSyncedAt, lastSyncedAtText(serverDate));
}

} // namespace brinka
