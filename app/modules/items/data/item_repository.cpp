#include "modules/items/data/item_repository.h"

#include "core/helpers/json_read.h"
#include "core/services/cache/cache_helper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <type_traits>

namespace brinka {

ItemRepository::ItemRepository(std::shared_ptr<ItemRemoteDataSource> remote,
                               std::shared_ptr<ItemLocalDataSource> local)
    : m_remote(std::move(remote)), m_local(std::move(local)) {}

// ---- the mirror ------------------------------------------------------------

QCoro::Task<QList<ItemModel>> ItemRepository::items(std::optional<ItemsFilterModel> filter) {
    return m_local->getItems(std::move(filter));
}

QCoro::Task<ItemsWindow> ItemRepository::firstItems(std::optional<ItemsFilterModel> filter,
                                                    int limit) {
    return m_local->getFirstItems(std::move(filter), limit);
}

QCoro::Task<QList<ItemModel>> ItemRepository::itemsAfter(std::optional<ItemsFilterModel> filter,
                                                         ItemsKey after, int limit) {
    return m_local->getItemsAfter(std::move(filter), std::move(after), limit);
}

QCoro::Task<std::optional<ItemModel>> ItemRepository::item(QString id) {
    return m_local->getItem(std::move(id));
}

QCoro::Task<std::optional<ItemModel>> ItemRepository::itemWithAddress(QString url,
                                                                      QString exceptId) {
    return m_local->findByAddress(std::move(url), std::move(exceptId));
}

QCoro::Task<QList<ItemModel>> ItemRepository::duplicates() {
    return m_local->getDuplicates();
}

QCoro::Task<bool> ItemRepository::storeSynced(QList<ItemModel> changed, QStringList deleted,
                                              StopToken token) {
    const auto local = m_local;
    const auto account = accountToken();
    const auto stopped = [&] { return token.stopped() || account.stopped(); };
    if (stopped())
        co_return false;
    co_await local->storePage(std::move(changed), std::move(deleted));
    co_return !stopped();
}

// ---- changes ---------------------------------------------------------------

// Callers hand in named lambdas: g++ 12 destroys the captures of a lambda
// passed as a temporary into an awaited coroutine twice.
template <class Remote, class Write>
QCoro::Task<typename std::invoke_result_t<Remote>::value_type>
ItemRepository::thenMirror(Remote remote, Write write) {
    const auto local = m_local;
    const auto account = accountToken();
    auto result = co_await remote();
    if (!result)
        co_return result;
    // Rows of an account that was let go meanwhile are not written.
    if (account.stopped())
        co_return left(QStringLiteral("The account changed before the change was stored."));
    if constexpr (std::is_void_v<typename decltype(result)::value_type>)
        co_await write(*local);
    else
        co_await write(*local, *result);
    co_return result;
}

namespace {

QCoro::Task<> storeOne(ItemLocalDataSource& local, const ItemModel& stored) {
    // A row without an id cannot be stored; the local source leaves it out.
    return local.upsertItems(QList<ItemModel>{stored});
}

} // namespace

QCoro::Task<Either<ItemModel>> ItemRepository::add(ItemModel item) {
    auto remote = [this, item] { return m_remote->addItem(item); };
    co_return co_await thenMirror(std::move(remote), storeOne);
}

QCoro::Task<Either<ItemModel>> ItemRepository::setPinned(QString id, bool isPinned) {
    auto remote = [this, id, isPinned] { return m_remote->updateItem(id, isPinned, {}); };
    co_return co_await thenMirror(std::move(remote), storeOne);
}

QCoro::Task<Either<ItemEditResult>> ItemRepository::edit(QString id, bool isPinned,
                                                         ItemUpdate changes) {
    auto remote = [this, id, isPinned, changes] {
        return m_remote->editItem(id, isPinned, changes);
    };
    auto write = [](ItemLocalDataSource& local, const ItemEditResult& edit) {
        return edit.item.deletedAt ? local.hardDeleteItems(QStringList(*edit.item.id))
                                   : local.upsertItems(QList<ItemModel>{edit.item});
    };
    co_return co_await thenMirror(std::move(remote), std::move(write));
}

QCoro::Task<Either<void>> ItemRepository::remove(QString id, std::optional<QString> thumbnailUrl) {
    auto remote = [this, id, thumbnailUrl] { return m_remote->deleteItem(id, thumbnailUrl); };
    auto write = [id](ItemLocalDataSource& local) {
        return local.hardDeleteItems(QStringList{id});
    };
    co_return co_await thenMirror(std::move(remote), std::move(write));
}

QCoro::Task<Either<QStringList>> ItemRepository::removeAll(QStringList ids) {
    auto remote = [this, ids] { return m_remote->bulkDeleteItems(ids); };
    auto write = [ids](ItemLocalDataSource& local, const QStringList&) {
        return local.hardDeleteItems(ids);
    };
    co_return co_await thenMirror(std::move(remote), std::move(write));
}

QCoro::Task<Either<QList<ItemModel>>> ItemRepository::moveAll(QStringList ids,
                                                              std::optional<qint64> parentId) {
    auto remote = [this, ids, parentId] { return m_remote->bulkUpdateCollection(ids, parentId); };
    auto write = [](ItemLocalDataSource& local, const QList<ItemModel>& moved) {
        return local.upsertItems(moved);
    };
    co_return co_await thenMirror(std::move(remote), std::move(write));
}

// ---- pages -----------------------------------------------------------------

QCoro::Task<Either<ItemsPage>> ItemRepository::fullSyncPage(std::optional<PageKey> after) {
    return m_remote->getItems(std::move(after));
}

QCoro::Task<Either<ItemsPage>> ItemRepository::deltaPage(QDateTime since,
                                                         std::optional<PageKey> after) {
    return m_remote->fetchDeltaItems(std::move(since), std::move(after));
}

// ---- the sync's bookmarks --------------------------------------------------

std::optional<QDateTime> ItemRepository::lastSyncedAt() const {
    const QVariant stored = CacheHelper::getData(prefs::itemsLastSyncedAt);
    if (!stored.isValid())
        return std::nullopt;
    const QDateTime parsed = json::parseIsoDate(stored.toString());
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString ItemRepository::lastSyncedAtText(const QDateTime& serverDate) {
    const QDateTime base = serverDate.isValid() ? serverDate : QDateTime::currentDateTimeUtc();
    return json::toIsoUtc(base.addSecs(-kSyncOverlap.count()));
}

void ItemRepository::saveLastSyncedAt(const QDateTime& serverDate) {
    CacheHelper::saveData(prefs::itemsLastSyncedAt, lastSyncedAtText(serverDate));
}

std::optional<FullSyncProgress> ItemRepository::fullSyncProgress() const {
    const QJsonObject stored =
        QJsonDocument::fromJson(CacheHelper::getString(prefs::itemsFullSyncProgress).toUtf8())
            .object();
    FullSyncProgress progress{
        {stored.value(QStringLiteral("after")).toString(),
         stored.value(QStringLiteral("after_id")).toString()},
        json::parseIsoDate(stored.value(QStringLiteral("first_answer")).toString())};
    if (progress.after.value.isEmpty() || progress.after.id.isEmpty() ||
        !progress.firstAnswerDate.isValid())
        return std::nullopt;
    return progress;
}

void ItemRepository::saveFullSyncProgress(const std::optional<FullSyncProgress>& progress) {
    if (!progress) {
        CacheHelper::removeData(prefs::itemsFullSyncProgress);
        return;
    }
    const QJsonObject stored{
        {QStringLiteral("after"), progress->after.value},
        {QStringLiteral("after_id"), progress->after.id},
        {QStringLiteral("first_answer"), json::toIsoUtc(progress->firstAnswerDate)}};
    CacheHelper::saveData(prefs::itemsFullSyncProgress,
                          QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

} // namespace brinka
