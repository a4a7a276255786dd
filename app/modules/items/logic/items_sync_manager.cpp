#include "modules/items/logic/items_sync_manager.h"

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

QCoro::Task<Either<void>> ItemsSyncManager::sync(std::optional<ItemsFilterModel>) {
    const auto since = m_repository->getLastSyncedAt();
    if (!since)
        co_return Either<void>{};
    // Keeps the repository alive and notices a discard while we wait.
    const auto repository = m_repository;
    const auto epochNow = m_epoch;
    const quint64 epoch = *epochNow;
    const auto discarded = [&] { return epoch != *epochNow; };

    // Page by page in the order of change; each page is written before the
    // next is asked for, and the sync time moves only after the last one.
    std::optional<PageKey> after;
    std::optional<QDateTime> firstAnswerDate;
    do {
        const auto page = co_await repository->fetchDeltaItems(*since, after);
        if (!page)
            co_return std::unexpected(page.error());
        if (discarded())
            co_return left(QStringLiteral("The sync was discarded."));
        if (!firstAnswerDate)
            firstAnswerDate = page->serverDate;
        QList<ItemModel> changed;
        QStringList deleted;
        for (const auto& item : page->items) {
            if (!item.id)
                continue;
            if (item.deletedAt)
                deleted.append(*item.id);
            else
                changed.append(item);
        }
        co_await repository->upsertItems(std::move(changed));
        co_await repository->hardDeleteItems(std::move(deleted));
        if (discarded())
            co_return left(QStringLiteral("The sync was discarded."));
        after = page->next;
    } while (after);
    repository->saveLastSyncedAt(*firstAnswerDate);
    co_return Either<void>{};
}

} // namespace brinka
