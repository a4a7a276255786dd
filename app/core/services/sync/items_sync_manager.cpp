/*
 * Brings the local items up to date with what changed on the server since the last sync, then
 * moves the sync time forward. With no earlier sync time it reports success without fetching
 * anything. The epoch is compared after the fetch and again after the writes, so a discarded sync
 * does not move the time.
 */
#include "core/services/sync/items_sync_manager.h"

#include "modules/items/data/item_repository.h"

namespace brinka {

ItemsSyncManager::ItemsSyncManager(std::shared_ptr<ItemRepository> repository)
    : m_repository(std::move(repository)) {}

std::optional<QDateTime> ItemsSyncManager::lastSyncedAt() const {
    return m_repository->getLastSyncedAt();
}

void ItemsSyncManager::saveLastSyncedAt(const QDateTime& serverDate) {
    m_repository->saveLastSyncedAt(serverDate);
}

QCoro::Task<Either<void>> ItemsSyncManager::sync(std::optional<ItemsFilterModel> filter) {
    const auto since = m_repository->getLastSyncedAt();
    if (!since)
        co_return Either<void>{};
    // Keeps the repository alive and notices a discard while we wait.
    const auto repository = m_repository;
    // The shared pointer is copied so the counter can still be read after the awaits.
    const auto epochNow = m_epoch;
    const quint64 epoch = *epochNow;
    const auto delta = co_await repository->fetchDeltaItems(std::move(filter), *since);
    if (!delta)
        co_return std::unexpected(delta.error());
    if (epoch != *epochNow)
        co_return left(QStringLiteral("The sync was discarded."));

    QList<ItemModel> changed;
    QStringList deleted;
    for (const auto& item : delta->items) {
        if (!item.id)
            continue;
        if (item.deletedAt)
            deleted.append(*item.id);
        else
            changed.append(item);
    }
    co_await repository->upsertItems(std::move(changed));
    co_await repository->hardDeleteItems(std::move(deleted));
    if (epoch != *epochNow)
        co_return left(QStringLiteral("The sync was discarded."));
    // Saved last: an exception during the writes leaves the old time, and the next sync asks for
    // the same changes again.
    repository->saveLastSyncedAt(delta->serverDate);
    co_return Either<void>{};
}

} // namespace brinka
