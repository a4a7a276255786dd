#pragma once

#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/item_repository.h"

#include <chrono>
#include <memory>

namespace brinka {

class ItemRepositoryImpl : public ItemRepository {
public:
    // Rows changed shortly before the saved time are fetched again by the
    // next delta; fetching a row twice is harmless.
    static constexpr std::chrono::seconds kSyncOverlap{60};

    ItemRepositoryImpl(std::shared_ptr<ItemRemoteDataSource> remote,
                       std::shared_ptr<ItemLocalDataSource> local);

    [[nodiscard]] ItemRemoteDataSource& remote() { return *m_remote; }
    [[nodiscard]] ItemLocalDataSource& local() { return *m_local; }

    QCoro::Task<QList<ItemModel>> getItemsFromDb(std::optional<ItemsFilterModel> filter) override;
    QCoro::Task<> upsertItems(QList<ItemModel> items) override;
    QCoro::Task<> hardDeleteItems(QStringList ids) override;

    QCoro::Task<Either<ItemsPage>> getItems(std::optional<PageKey> after) override;
    QCoro::Task<Either<ItemsPage>> fetchDeltaItems(QDateTime since,
                                                   std::optional<PageKey> after) override;
    QCoro::Task<Either<ItemModel>> addItem(ItemModel item) override;
    QCoro::Task<Either<ItemModel>> updateItem(QString id, bool isPinned,
                                              ItemUpdate changes) override;
    QCoro::Task<Either<ItemEditResult>> editItem(QString id, bool isPinned,
                                                 ItemUpdate changes) override;
    QCoro::Task<Either<void>> deleteItem(QString id, std::optional<QString> thumbnailUrl) override;
    QCoro::Task<Either<QStringList>> bulkDeleteItems(QStringList ids) override;
    QCoro::Task<Either<QList<ItemModel>>>
    bulkUpdateCollection(QStringList ids, std::optional<qint64> parentId) override;

    [[nodiscard]] std::optional<QDateTime> getLastSyncedAt() const override;
    void saveLastSyncedAt(QDateTime serverDate) override;
    [[nodiscard]] std::optional<FullSyncProgress> fullSyncProgress() const override;
    void saveFullSyncProgress(std::optional<FullSyncProgress> progress) override;

    // The text saved for a sync whose first answer carried `serverDate`; the
    // device clock stands in only when the backend sent no Date.
    [[nodiscard]] static QString lastSyncedAtText(const QDateTime& serverDate);

private:
    std::shared_ptr<ItemRemoteDataSource> m_remote;
    std::shared_ptr<ItemLocalDataSource> m_local;
};

} // namespace brinka
