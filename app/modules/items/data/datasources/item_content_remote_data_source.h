#pragma once

#include "core/networking/failure_model.h"
#include "core/supabase/postgrest_query.h"
#include "modules/items/data/item_content.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

namespace brinka {

class SupabaseClient;

// A page of the backend's readable copies, in the order of change.
struct ItemContentsPage {
    QList<ItemContent> rows;
    QDateTime serverDate;
    std::optional<PageKey> next; // absent on the last page
};

// The backend's item_contents table (PostgREST). Virtual so that the
// repository can be tested over a double.
class ItemContentRemoteDataSource {
public:
    // Copies are large: pages stay well under the backend's 1,000-row cap.
    static constexpr int kPageSize = 100;

    explicit ItemContentRemoteDataSource(std::shared_ptr<SupabaseClient> client);
    virtual ~ItemContentRemoteDataSource() = default;

    // Writes the item's copy (one row per item); the answer is the row as
    // stored, with the backend's updated_at.
    virtual QCoro::Task<Either<ItemContent>> upsert(ItemContent content);
    // The item's copy; absent when the backend has none.
    virtual QCoro::Task<Either<std::optional<ItemContent>>> fetch(QString itemId);
    virtual QCoro::Task<Either<void>> remove(QString itemId);
    // The copies changed after `since` (all of them without), a page at a
    // time, by (updated_at, item_id).
    virtual QCoro::Task<Either<ItemContentsPage>> page(std::optional<QDateTime> since,
                                                       std::optional<PageKey> after);

private:
    std::shared_ptr<SupabaseClient> m_client;
};

} // namespace brinka
