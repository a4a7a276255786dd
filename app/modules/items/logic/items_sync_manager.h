#pragma once

#include "core/networking/failure_model.h"
#include "modules/items/data/items_filter_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <memory>
#include <optional>

namespace brinka {

class ItemRepository;

// Brings the local items up to date with the backend: every row changed
// since the last sync is upserted (all in one batch), every row soft-deleted
// there is removed here (in one more), then the new last-sync time is saved.
class ItemsSyncManager {
public:
    explicit ItemsSyncManager(std::shared_ptr<ItemRepository> repository);

    [[nodiscard]] std::optional<QDateTime> lastSyncedAt() const;
    // Without a last-sync time there is nothing to start from: right at once,
    // no request. A failure leaves the local rows and the saved time as they
    // were. The filter does not narrow the delta: the mirror holds every row.
    QCoro::Task<Either<void>> sync(std::optional<ItemsFilterModel> filter);
    void saveLastSyncedAt(const QDateTime& serverDate);

    // Drops the results of deltas still under way (the mirror was emptied for
    // another account); their rows are not written.
    void discardRunning() { ++*m_epoch; }

private:
    std::shared_ptr<ItemRepository> m_repository;
    // Shared with running syncs, which must not touch the manager itself.
    std::shared_ptr<quint64> m_epoch = std::make_shared<quint64>(0);
};

} // namespace brinka
