#pragma once

#include "core/networking/failure_model.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <optional>

namespace brinka {

// How far a full sync that was interrupted (the app closed or killed) got:
// it goes on after `after`, and its sync time stays that of its first page.
struct FullSyncProgress {
    PageKey after;
    QDateTime firstAnswerDate;
    bool operator==(const FullSyncProgress&) const = default;
};

// The single entry point for item data: lists from the local database,
// changes to the backend, the last-sync time in the preferences. Remote
// writes do not touch the local database; the state holder writes the rows
// the backend returned.
class ItemRepository {
public:
    virtual ~ItemRepository() = default;

    // Local. Errors of the database reach the caller.
    virtual QCoro::Task<QList<ItemModel>>
    getItemsFromDb(std::optional<ItemsFilterModel> filter) = 0;
    virtual QCoro::Task<> upsertItems(QList<ItemModel> items) = 0;
    virtual QCoro::Task<> hardDeleteItems(QStringList ids) = 0;

    // Remote, forwarded unchanged to the items remote source.
    virtual QCoro::Task<Either<ItemsPage>> getItems(std::optional<PageKey> after) = 0;
    virtual QCoro::Task<Either<ItemsPage>> fetchDeltaItems(QDateTime since,
                                                           std::optional<PageKey> after) = 0;
    virtual QCoro::Task<Either<ItemModel>> addItem(ItemModel item) = 0;
    virtual QCoro::Task<Either<ItemModel>> updateItem(QString id, bool isPinned,
                                                      ItemUpdate changes = {}) = 0;
    virtual QCoro::Task<Either<ItemEditResult>> editItem(QString id, bool isPinned,
                                                         ItemUpdate changes) = 0;
    virtual QCoro::Task<Either<void>> deleteItem(QString id,
                                                 std::optional<QString> thumbnailUrl) = 0;
    virtual QCoro::Task<Either<QStringList>> bulkDeleteItems(QStringList ids) = 0;
    virtual QCoro::Task<Either<QList<ItemModel>>>
    bulkUpdateCollection(QStringList ids, std::optional<qint64> parentId) = 0;

    // Preferences.
    [[nodiscard]] virtual std::optional<QDateTime> getLastSyncedAt() const = 0;
    // Saves the backend's time of the sync's first answer, less an overlap,
    // so the next delta neither depends on the device clock nor misses rows
    // written while the sync ran.
    virtual void saveLastSyncedAt(QDateTime serverDate) = 0;
    [[nodiscard]] virtual std::optional<FullSyncProgress> fullSyncProgress() const = 0;
    // Absent clears it.
    virtual void saveFullSyncProgress(std::optional<FullSyncProgress> progress) = 0;
};

} // namespace brinka
