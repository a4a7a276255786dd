#pragma once

#include "core/networking/failure_model.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace brinka {

class FilesService;
class PostgrestQuery;
class SupabaseClient;

// Rows read from the backend, with the backend's own clock at the time it
// answered (the response's Date header; invalid when the header was absent).
struct ItemsPage {
    QList<ItemModel> items;
    QDateTime serverDate;
    bool operator==(const ItemsPage&) const = default;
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
};

// The only code that reads or writes the backend table "items". Every
// operation returns an Either and never throws.
class ItemRemoteDataSource {
public:
    static constexpr int kPageSize = 30;
    // Every row asked for carries its collection embedded under "collection".
    static constexpr const char* kColumns = "*,collection:collections!parent_id(*)";

    explicit ItemRemoteDataSource(std::shared_ptr<SupabaseClient> client,
                                  std::shared_ptr<FilesService> files = nullptr);
    virtual ~ItemRemoteDataSource();

    // One page of the user's rows (at most kPageSize from `offset`), pinned
    // first, newest first, soft-deleted rows included. The mirror holds every
    // row, so the list's filter is not applied here: it narrows the local query.
    virtual QCoro::Task<Either<ItemsPage>> getItems(std::optional<ItemsFilterModel> filter,
                                                    qint64 offset);
    // Every row of the user changed after `since`, soft-deleted rows
    // included; like getItems, regardless of the filter.
    virtual QCoro::Task<Either<ItemsPage>> fetchDeltaItems(std::optional<ItemsFilterModel> filter,
                                                           QDateTime since);
    virtual QCoro::Task<Either<ItemModel>> addItem(ItemModel item);
    virtual QCoro::Task<Either<ItemModel>> updateItem(QString id, bool isPinned,
                                                      ItemUpdate changes);
    // Soft delete; then the item's stored thumbnail, if any, is removed.
    virtual QCoro::Task<Either<void>> deleteItem(QString id, std::optional<QString> thumbnailUrl);
    // Soft-deletes several items in one request and removes the stored
    // thumbnails of the rows the backend marked. Returns the ids it marked.
    virtual QCoro::Task<Either<QStringList>> bulkDeleteItems(QStringList ids);
    virtual QCoro::Task<Either<QList<ItemModel>>>
    bulkUpdateCollection(QStringList ids, std::optional<qint64> parentId);
    // Re-reads the storage usage into the registered profile. Never fails.
    virtual QCoro::Task<void> refreshUserStorageAfterChange();

    // The list's filter as backend conditions: category, then a literal,
    // case-insensitive search of title and description.
    static void applyFilter(PostgrestQuery& query, const std::optional<ItemsFilterModel>& filter);
    // The change map an update sends, in the order the keys are added.
    [[nodiscard]] static QJsonObject updateBody(bool isPinned, const ItemUpdate& changes);

private:
    QCoro::Task<void> removeStoredThumbnail(QString thumbnailUrl);
    [[nodiscard]] FilesService* files();

    std::shared_ptr<SupabaseClient> m_client;
    std::shared_ptr<FilesService> m_files;
};

} // namespace brinka
