#pragma once

#include "core/networking/failure_model.h"
#include "core/supabase/postgrest_query.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace brinka {

class FilesService;
class PostgrestQuery;
class SupabaseClient;

// One page of rows read from the backend, with the backend's own clock at the
// time it answered (the response's Date header; invalid when absent) and
// where the next page starts (absent after the last page).
struct ItemsPage {
    QList<ItemModel> items;
    QDateTime serverDate;
    std::optional<PageKey> next;
    // The backend's exact count of the rows from this page on, when it told.
    std::optional<qint64> remaining = std::nullopt;
    bool operator==(const ItemsPage&) const = default;
};

// What one check of an item's link found, as stored on its row.
struct LinkCheck {
    std::optional<QString> status; // "ok", "gone", or absent: the check could not tell
    QDateTime checkedAt;
    bool operator==(const LinkCheck&) const = default;
};

// What an update writes besides the pin. Absent texts and lists are not sent
// and keep the stored values; the two functions, when given, are always
// written and may return absent to clear the column.
struct ItemUpdate {
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QStringList> tags;
    std::function<std::optional<qint64>()> collectionId;
    std::optional<QString> contentType;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> url;
    std::optional<QString> platform;
    std::optional<QStringList> relatedLinks;
    std::function<std::optional<QString>()> color;
    // The saved thumbnail the edit form took away. Without a new thumbnailUrl
    // the column is cleared; once the backend accepted the update, the stored
    // file is deleted.
    std::optional<QString> removedThumbnail;
    // An edit from the form writes every field it shows: an emptied text is
    // sent as null and an emptied list as [], so clearing a field clears it.
    bool clearsEmptied = false;
    // The row's "updated_at" (exact text) when the form was opened: the
    // update is refused when the row has changed since.
    std::optional<QString> expectedUpdatedAt;
    // A check of the link, written with its time.
    std::optional<LinkCheck> linkCheck;
    // The collection of collectionId as the list shows it, for the row the
    // device shows before the backend answers (not sent).
    std::optional<CollectionModel> collection;
};

// The outcome of an edit: the stored row, or, when the row had changed on
// another device since the form was opened, nothing written and the row as
// it is now.
struct ItemEditResult {
    ItemModel item;
    bool conflict = false;
};

// The only code that reads or writes the backend table "items". Every
// operation returns an Either and never throws.
class ItemRemoteDataSource {
public:
    // Rows per page of a sync read; the backend may cap answers lower.
    static constexpr int kSyncPageSize = 1000;
    // Every row asked for carries its collection embedded under "collection".
    static constexpr const char* kColumns = "*,collection:collections!parent_id(*)";
    // The sync's pages and the import's answers carry the row alone: the
    // collections come by their own sync, and the mirror shows the item's
    // collection (by its parent_id) as its collections table has it.
    static constexpr const char* kRowColumns = "*";
    // What an insert's answer carries: the columns the backend fills, and
    // the address that tells the rows apart.
    static constexpr const char* kInsertedColumns =
        "id,url,created_at,updated_at,edited_at,deleted_at,url_normalized";

    explicit ItemRemoteDataSource(std::shared_ptr<SupabaseClient> client,
                                  std::shared_ptr<FilesService> files = nullptr);
    virtual ~ItemRemoteDataSource();

    // One page of the full sync: the user's rows newest first by
    // (created_at, id), starting after `after`, soft-deleted rows included.
    // The order does not change when a row is pinned or edited elsewhere, so
    // no row is skipped. The mirror holds every row, so no list filter here.
    virtual QCoro::Task<Either<ItemsPage>> getItems(std::optional<PageKey> after);
    // One page of the rows changed after `since`, oldest change first by
    // (updated_at, id), starting after `after`; soft-deleted rows included.
    virtual QCoro::Task<Either<ItemsPage>> fetchDeltaItems(QDateTime since,
                                                           std::optional<PageKey> after);
    // The row as the backend has it now (soft-deleted rows too).
    virtual QCoro::Task<Either<ItemModel>> getItem(QString id);
    // An edit of the form's values with the change check of
    // `changes.expectedUpdatedAt`.
    virtual QCoro::Task<Either<ItemEditResult>> editItem(QString id, bool isPinned,
                                                         ItemUpdate changes);
    // Soft delete; then the item's stored thumbnail, if any, is removed.
    virtual QCoro::Task<Either<void>> deleteItem(QString id, std::optional<QString> thumbnailUrl);
    // Soft-deletes several items in one request and removes the stored
    // thumbnails of the rows the backend marked. Returns the ids it marked.
    virtual QCoro::Task<Either<QStringList>> bulkDeleteItems(QStringList ids);
    // `editedAt`: when the move was made, on the backend's clock (now
    // when absent).
    virtual QCoro::Task<Either<QList<ItemModel>>>
    bulkUpdateCollection(QStringList ids, std::optional<qint64> parentId,
                         std::optional<QDateTime> editedAt = std::nullopt);
    // ---- what the outbox sends -------------------------------------------
    // Inserts a row the device made (its columns as the backend names them,
    // with the device's "client_id"); returns the row as stored.
    virtual QCoro::Task<Either<ItemModel>> insertRow(QJsonObject row);
    // Inserts many rows in one request, each naming every column (a bulk
    // insert fills a missing one with null), as the user's; the stored rows
    // in the order given.
    virtual QCoro::Task<Either<QList<ItemModel>>> insertRows(QJsonArray rows);
    // The normalised address of every link the user has on the backend
    // (deleted ones left out), read a keyset page at a time.
    virtual QCoro::Task<Either<QSet<QString>>> savedAddresses();
    // The user's row the device made under `clientId`, absent when the
    // backend has none.
    virtual QCoro::Task<Either<std::optional<ItemModel>>> itemByClientId(QString clientId);
    // The row as the backend has it now, as it sent it; absent when there
    // is none (or it is not the user's).
    virtual QCoro::Task<Either<std::optional<QJsonObject>>> itemRow(QString id);
    // Whether the user still has the collection `id` (a change into one
    // deleted on another device is refused).
    virtual QCoro::Task<Either<bool>> hasCollection(qint64 id);
    // Writes `fields` to the row; with `expectedUpdatedAt`, only when the row
    // still has that "updated_at". Returns the rows written (none when the
    // row changed since, or is gone).
    virtual QCoro::Task<Either<QList<ItemModel>>>
    patchItem(QString id, QJsonObject fields, std::optional<QString> expectedUpdatedAt);
    // Stores an image kept on the device while the backend could not be
    // reached (see waiting_uploads); returns its path in the "items"
    // bucket, or "" when the copy is gone.
    virtual QCoro::Task<Either<QString>> storeWaitingImage(QString fileUrl);
    // Deletes a stored thumbnail no row refers to any more. Never fails.
    virtual QCoro::Task<void> removeThumbnailFile(QString thumbnailUrl);

    // ---- edit times -------------------------------------------------------
    // When an edit was made, as the device records it: on the backend's
    // clock once an answer told the device's offset from it (`corrected`),
    // on the device's own clock before (put on the backend's when sent).
    struct EditTime {
        QDateTime at;
        bool corrected = false;
    };
    [[nodiscard]] EditTime editTimeNow() const;
    [[nodiscard]] QDateTime deviceNow() const;
    [[nodiscard]] QDateTime onBackendClock(const EditTime& time) const;

    // Re-reads the storage usage into the registered profile. Never fails.
    virtual QCoro::Task<void> refreshUserStorageAfterChange();

    // The list's filter as backend conditions: category, then a literal,
    // case-insensitive search of title and description.
    static void applyFilter(PostgrestQuery& query, const std::optional<ItemsFilterModel>& filter);
    // The change map an update sends, in the order the keys are added.
    [[nodiscard]] static QJsonObject updateBody(bool isPinned, const ItemUpdate& changes);
    // Reads one page: the rows, and the key after its last row when the
    // backend has more (by its count, or by a full page when it gave none).
    [[nodiscard]] static ItemsPage pageFrom(const PostgrestResponse& response,
                                            const QString& keyColumn, int asked);

private:
    QCoro::Task<void> removeStoredThumbnail(QString thumbnailUrl);
    // Deletes the stored file an item's own thumbnail names, unless another
    // item not deleted still names it; whether it did.
    QCoro::Task<bool> removeIfUnused(QString thumbnailUrl);
    [[nodiscard]] FilesService* files();

    std::shared_ptr<SupabaseClient> m_client;
    std::shared_ptr<FilesService> m_files;
};

} // namespace brinka
