/*
 * Passes item reads and writes to one of two data sources and keeps the sync's bookmarks in the
 * preferences. Calls for the device's rows go to m_local and calls for the backend go to m_remote.
 * Nothing here links the two, so a caller that wants a backend answer kept on the device stores it
 * with upsertItems or hardDeleteItems. The bookmarks are saved as text: a time for the next delta,
 * and a small JSON object for a full sync that stopped part way.
 */
#include "modules/items/data/item_repository_impl.h"

#include "core/helpers/json_read.h"
#include "core/services/cache/cache_helper.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brinka {

ItemRepositoryImpl::ItemRepositoryImpl(std::shared_ptr<ItemRemoteDataSource> remote,
                                       std::shared_ptr<ItemLocalDataSource> local)
    : m_remote(std::move(remote)), m_local(std::move(local)) {}

QCoro::Task<QList<ItemModel>>
ItemRepositoryImpl::getItemsFromDb(std::optional<ItemsFilterModel> filter) {
    // Not a coroutine itself: the data source's task goes to the caller as it is, with its result
    // and errors unchanged. The other forwarding methods do the same.
    return m_local->getItems(std::move(filter));
}

QCoro::Task<> ItemRepositoryImpl::upsertItems(QList<ItemModel> items) {
    return m_local->upsertItems(std::move(items));
}

QCoro::Task<> ItemRepositoryImpl::hardDeleteItems(QStringList ids) {
    return m_local->hardDeleteItems(std::move(ids));
}

QCoro::Task<Either<ItemsPage>> ItemRepositoryImpl::getItems(std::optional<PageKey> after) {
    return m_remote->getItems(std::move(after));
}

QCoro::Task<Either<ItemsPage>> ItemRepositoryImpl::fetchDeltaItems(QDateTime since,
                                                                   std::optional<PageKey> after) {
    return m_remote->fetchDeltaItems(std::move(since), std::move(after));
}

QCoro::Task<Either<ItemModel>> ItemRepositoryImpl::addItem(ItemModel item) {
    return m_remote->addItem(std::move(item));
}

QCoro::Task<Either<ItemModel>> ItemRepositoryImpl::updateItem(QString id, bool isPinned,
                                                              ItemUpdate changes) {
    return m_remote->updateItem(std::move(id), isPinned, std::move(changes));
}

QCoro::Task<Either<ItemEditResult>> ItemRepositoryImpl::editItem(QString id, bool isPinned,
                                                                 ItemUpdate changes) {
    return m_remote->editItem(std::move(id), isPinned, std::move(changes));
}

QCoro::Task<Either<void>> ItemRepositoryImpl::deleteItem(QString id,
                                                         std::optional<QString> thumbnailUrl) {
    return m_remote->deleteItem(std::move(id), std::move(thumbnailUrl));
}

QCoro::Task<Either<QStringList>> ItemRepositoryImpl::bulkDeleteItems(QStringList ids) {
    return m_remote->bulkDeleteItems(std::move(ids));
}

QCoro::Task<Either<QList<ItemModel>>>
ItemRepositoryImpl::bulkUpdateCollection(QStringList ids, std::optional<qint64> parentId) {
    return m_remote->bulkUpdateCollection(std::move(ids), parentId);
}

// Absent both when nothing was saved and when the saved text is no valid date, so a caller that
// gets a value can use it unchecked.
std::optional<QDateTime> ItemRepositoryImpl::getLastSyncedAt() const {
    const QVariant stored = CacheHelper::getData(prefs::itemsLastSyncedAt);
    if (!stored.isValid())
        return std::nullopt;
    const QDateTime parsed = json::parseIsoDate(stored.toString());
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString ItemRepositoryImpl::lastSyncedAtText(const QDateTime& serverDate) {
    // The overlap comes off whichever clock is used: an answer dated 12:00:30 is saved as
    // 11:59:30.
    const QDateTime base = serverDate.isValid() ? serverDate : QDateTime::currentDateTimeUtc();
    return json::toIsoUtc(base.addSecs(-kSyncOverlap.count()));
}

void ItemRepositoryImpl::saveLastSyncedAt(QDateTime serverDate) {
    CacheHelper::saveData(prefs::itemsLastSyncedAt, lastSyncedAtText(serverDate));
}

std::optional<FullSyncProgress> ItemRepositoryImpl::fullSyncProgress() const {
    // Missing or malformed text gives an empty object here, and each field then reads as empty, so
    // the check below covers that case too.
    const QJsonObject stored =
        QJsonDocument::fromJson(CacheHelper::getString(prefs::itemsFullSyncProgress).toUtf8())
            .object();
    FullSyncProgress progress{
        {stored.value(QStringLiteral("after")).toString(),
         stored.value(QStringLiteral("after_id")).toString()},
        json::parseIsoDate(stored.value(QStringLiteral("first_answer")).toString())};
    // A page key needs both its parts, and the sync needs its first date; with one of the three
    // lost, the progress counts as absent.
    if (progress.after.value.isEmpty() || progress.after.id.isEmpty() ||
        !progress.firstAnswerDate.isValid())
        return std::nullopt;
    return progress;
}

void ItemRepositoryImpl::saveFullSyncProgress(std::optional<FullSyncProgress> progress) {
    if (!progress) {
        CacheHelper::removeData(prefs::itemsFullSyncProgress);
        return;
    }
    // The three keys must stay the ones fullSyncProgress() reads. The date is saved without the
    // overlap, which lastSyncedAtText() takes off later.
    const QJsonObject stored{
        {QStringLiteral("after"), progress->after.value},
        {QStringLiteral("after_id"), progress->after.id},
        {QStringLiteral("first_answer"), json::toIsoUtc(progress->firstAnswerDate)}};
    CacheHelper::saveData(prefs::itemsFullSyncProgress,
                          QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

} // namespace brinka
