#pragma once

#include "core/helpers/stop_token.h"
#include "core/networking/failure_model.h"
#include "core/services/sync/outbox.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QObject>
#include <QSet>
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

class ItemsOutbox;

// The single entry point for item data: the list from the local mirror,
// the user's changes, the backend's pages for the sync, and the sync's
// bookmarks in the preferences.
//
// A change the user makes is written to the mirror together with its
// outbox entry, in one transaction, and shows at once, online or not; the
// outbox then carries it to the backend (see ItemsOutbox). A new item is
// named by a UUID the device makes until the backend has numbered it. Work
// begun for an account that was let go meanwhile (dropAccountWork()) writes
// nothing.
class ItemRepository : public QObject {
    Q_OBJECT
public:
    // Rows changed shortly before the saved time are fetched again by the
    // next delta; fetching a row twice is harmless.
    static constexpr std::chrono::seconds kSyncOverlap{60};

    // Without an outbox the repository keeps one of its own.
    ItemRepository(std::shared_ptr<ItemRemoteDataSource> remote,
                   std::shared_ptr<ItemLocalDataSource> local,
                   std::shared_ptr<Outbox> outbox = nullptr, QObject* parent = nullptr);
    ~ItemRepository() override = default;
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
    // The conflict notes of an item, the items that have one, and the names
    // the mirror has for collections a note names.
    QCoro::Task<QList<ItemConflict>> conflictsOf(QString id);
    QCoro::Task<QSet<QString>> conflictedIds();
    QCoro::Task<QHash<qint64, QString>> collectionNames(QList<qint64> ids);
    // The items a page fetch may fill, a page at a time, and how many
    // there are (see ItemsTable).
    QCoro::Task<QList<ItemModel>> uncheckedWithoutDetails(std::optional<UncheckedKey> after,
                                                          int limit);
    QCoro::Task<int> uncheckedCount();
    // The tags the library's items carry, with their counts (the mirror's).
    QCoro::Task<QList<TagUse>> tagUses();
    // Rows the sync brought. Nothing is written once `token` is stopped.
    QCoro::Task<bool> storeSynced(QList<ItemModel> changed, QStringList deleted, StopToken token);
    // A full sync stores its rows without indexing each one for search;
    // once it ends, the index takes them in, a batch per database job so
    // the list's reads go between. A search before that adds them itself.
    QCoro::Task<> deferSearchIndex();
    QCoro::Task<> catchUpSearchIndex();

    // ---- the user's changes: the mirror and the outbox ---------------------
    // Each returns the rows as the mirror has them now; it fails only when
    // the mirror cannot be written (nothing is then kept).
    // A new item: its id is a UUID of the device's until it is sent.
    QCoro::Task<Either<ItemModel>> add(ItemModel item);
    QCoro::Task<Either<ItemModel>> setPinned(QString id, bool isPinned);
    // `changes.expectedUpdatedAt` (the form's) is what the edit is based on:
    // when the row changed on another device since, the edit is merged with
    // that change when it is sent.
    QCoro::Task<Either<ItemEditResult>> edit(QString id, bool isPinned, ItemUpdate changes);
    QCoro::Task<Either<void>> remove(QString id, std::optional<QString> thumbnailUrl);
    QCoro::Task<Either<QStringList>> removeAll(QStringList ids);
    // `collection` is the target as the list shows it (absent: Unsorted).
    QCoro::Task<Either<QList<ItemModel>>>
    moveAll(QStringList ids, std::optional<qint64> parentId,
            std::optional<CollectionModel> collection = std::nullopt);
    // Takes the value the item shows (`keepMine` false) or this device's
    // value for a field both devices changed, and ends the note.
    QCoro::Task<Either<void>> resolveConflict(QString id, QString field, bool keepMine);

    // What a check of the link found, written on the backend and then in the
    // mirror (it needs the network anyway). Refused when the row changed
    // since `changes.expectedUpdatedAt`; the mirror then gets the row as the
    // backend has it.
    QCoro::Task<Either<ItemEditResult>> editOnBackend(QString id, bool isPinned,
                                                      ItemUpdate changes);

    // ---- an import: its rows straight to the backend, batch by batch -----
    // The normalised addresses of the user's links on the backend.
    QCoro::Task<Either<QSet<QString>>> savedAddresses();
    // Inserts the rows (each naming every column, as the backend names them)
    // in one request and writes what the backend stored to the mirror. An
    // import runs online, so it needs no outbox: a batch that fails is not
    // written anywhere and the import stops there.
    QCoro::Task<Either<QList<ItemModel>>> addImported(QJsonArray rows);

    [[nodiscard]] Outbox& outbox() { return *m_outbox; }
    [[nodiscard]] const std::shared_ptr<Outbox>& sharedOutbox() const { return m_outbox; }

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

signals:
    // Rows were written by work other than the list's own changes (an
    // import, a check of a link): what shows is read again.
    void changed();

private:
    // Runs the backend call; when it succeeded and the account is still the
    // one it began for, writes what it answered to the mirror.
    template <class Remote, class Write>
    QCoro::Task<typename std::invoke_result_t<Remote>::value_type> thenMirror(Remote remote,
                                                                              Write write);
    // Writes the rows and the entries in one transaction (ending the
    // conflict note `endsNote` names, if any), then asks the outbox to send.
    QCoro::Task<Either<void>>
    record(QList<ItemModel> rows, QStringList deleted, QList<OutboxEntry> entries,
           std::optional<std::pair<QString, QString>> endsNote = std::nullopt);

    std::shared_ptr<ItemRemoteDataSource> m_remote;
    std::shared_ptr<ItemLocalDataSource> m_local;
    std::shared_ptr<Outbox> m_outbox;
    std::shared_ptr<ItemsOutbox> m_sender;
    StopSource m_account;
};

} // namespace brinka
