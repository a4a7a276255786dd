#pragma once

#include "core/helpers/stop_token.h"
#include "core/networking/failure_model.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <chrono>
#include <memory>
#include <optional>

namespace brinka {

// How far a full sync that was interrupted (the app closed or killed) got:
// it goes on after `after`, and its sync time stays that of its first page.
struct FullSyncProgress {
    PageKey after;
    QDateTime firstAnswerDate;
    bool operator==(const FullSyncProgress&) const = default;
};

// The single entry point for item data: the list from the local mirror,
// the user's changes, the backend's pages for the sync, and the sync's
// bookmarks in the preferences.
//
// A change goes to the backend first and reaches the mirror only once the
// backend accepted it, with the rows the backend returned. Work begun for
// an account that was let go meanwhile (dropAccountWork()) writes nothing.
class ItemRepository {
public:
    // Rows changed shortly before the saved time are fetched again by the
    // next delta; fetching a row twice is harmless.
    static constexpr std::chrono::seconds kSyncOverlap{60};

    ItemRepository(std::shared_ptr<ItemRemoteDataSource> remote,
                   std::shared_ptr<ItemLocalDataSource> local);
    virtual ~ItemRepository() = default;
    ItemRepository(const ItemRepository&) = delete;
    ItemRepository& operator=(const ItemRepository&) = delete;

    // ---- the mirror (errors of the database reach the caller) -------------
    QCoro::Task<QList<ItemModel>> items(std::optional<ItemsFilterModel> filter);
    // The list a window at a time (see ItemLocalDataSource).
    QCoro::Task<ItemsWindow> firstItems(std::optional<ItemsFilterModel> filter, int limit);
    virtual QCoro::Task<QList<ItemModel>> itemsAfter(std::optional<ItemsFilterModel> filter,
                                                     ItemsKey after, int limit);
    // The item as the mirror has it; absent when it is not there.
    QCoro::Task<std::optional<ItemModel>> item(QString id);
    // The newest item other than `exceptId` with the same address once
    // normalised, and the items that share an address with another (see
    // ItemsTable).
    QCoro::Task<std::optional<ItemModel>> itemWithAddress(QString url, QString exceptId);
    QCoro::Task<QList<ItemModel>> duplicates();
    // Rows the sync brought. Nothing is written once `token` is stopped.
    QCoro::Task<bool> storeSynced(QList<ItemModel> changed, QStringList deleted, StopToken token);

    // ---- changes: the backend, then the mirror ----------------------------
    QCoro::Task<Either<ItemModel>> add(ItemModel item);
    QCoro::Task<Either<ItemModel>> setPinned(QString id, bool isPinned);
    // The mirror gets the row as the backend has it now, refused edit or not,
    // so the list and a reopened form show it.
    QCoro::Task<Either<ItemEditResult>> edit(QString id, bool isPinned, ItemUpdate changes);
    QCoro::Task<Either<void>> remove(QString id, std::optional<QString> thumbnailUrl);
    // One request for all. Rows the backend did not mark (gone already, or
    // not the user's) are stale here as well, so every id leaves the mirror.
    QCoro::Task<Either<QStringList>> removeAll(QStringList ids);
    QCoro::Task<Either<QList<ItemModel>>> moveAll(QStringList ids, std::optional<qint64> parentId);

    // ---- the backend's pages, for the sync --------------------------------
    virtual QCoro::Task<Either<ItemsPage>> fullSyncPage(std::optional<PageKey> after);
    QCoro::Task<Either<ItemsPage>> deltaPage(QDateTime since, std::optional<PageKey> after);

    // ---- the sync's bookmarks ---------------------------------------------
    [[nodiscard]] std::optional<QDateTime> lastSyncedAt() const;
    // Saves the backend's time of the sync's first answer, less an overlap,
    // so the next delta neither depends on the device clock nor misses rows
    // written while the sync ran.
    void saveLastSyncedAt(const QDateTime& serverDate);
    [[nodiscard]] std::optional<FullSyncProgress> fullSyncProgress() const;
    // Absent clears it.
    void saveFullSyncProgress(const std::optional<FullSyncProgress>& progress);
    // The text saved for a sync whose first answer carried `serverDate`; the
    // device clock stands in only when the backend sent no Date.
    [[nodiscard]] static QString lastSyncedAtText(const QDateTime& serverDate);

    // ---- the account ------------------------------------------------------
    // Stopped when the account's work is dropped.
    [[nodiscard]] StopToken accountToken() const { return m_account.token(); }
    // The mirror was emptied for another account (or the app closes): no
    // change or sync begun before writes its rows.
    void dropAccountWork() { m_account.stop(); }

    [[nodiscard]] ItemRemoteDataSource& remote() { return *m_remote; }
    [[nodiscard]] ItemLocalDataSource& local() { return *m_local; }

private:
    // Runs the backend call; when it succeeded and the account is still the
    // one it began for, writes what it answered to the mirror.
    template <class Remote, class Write>
    QCoro::Task<typename std::invoke_result_t<Remote>::value_type> thenMirror(Remote remote,
                                                                              Write write);

    std::shared_ptr<ItemRemoteDataSource> m_remote;
    std::shared_ptr<ItemLocalDataSource> m_local;
    StopSource m_account;
};

} // namespace brinka
