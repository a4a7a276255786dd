#include "modules/items/logic/items_cubit.h"

#include "core/helpers/publish_state.h"

#include "core/ui/qml_singleton.h"

#include "modules/collections/logic/collection_cubit.h"

#include "core/di/service_registry.h"
#include "core/services/files_service/data/file_value.h"
#include "modules/collections/logic/collection_value.h"
#include "modules/items/extraction/extraction_provider.h"
#include "modules/items/logic/item_form.h"
#include "modules/items/logic/items_sync_manager.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonDocument>
#include <QPointer>
#include <type_traits>

namespace brinka {

namespace {

const QString kUnexpected = QStringLiteral("An unexpected error occurred. Please try again later.");
// The translation key of the message an edit refused as stale shows.
const QString kChangedElsewhere = QStringLiteral("item_changed_elsewhere");

std::optional<CollectionModel> collectionWithId(const QVariant& id) {
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    CollectionModel collection;
    collection.id = id.toLongLong();
    return collection;
}

void logFormItem(const ItemModel& item) {
    qDebug().noquote() << QStringLiteral("### ") +
                              QString::fromUtf8(QJsonDocument(item.toJson(std::nullopt))
                                                    .toJson(QJsonDocument::Compact));
}

} // namespace

ItemsCubit::ItemsCubit(std::shared_ptr<ItemRepository> repository,
                       std::shared_ptr<ItemsSyncManager> syncManager, QObject* parent)
    : QObject(parent), m_repository(std::move(repository)), m_syncManager(std::move(syncManager)),
      m_list(this) {}

ItemsCubit::~ItemsCubit() = default;

// ---- state -----------------------------------------------------------------

void ItemsCubit::publish(ItemsState next) {
    publishState(this, m_state, std::move(next),
                 watch(&ItemsState::itemsRequestStatus,
                       [this] {
                           m_list.setItems(
                               m_state.itemsRequestStatus.data().value_or(QList<ItemModel>{}));
                           emit itemsRequestStatusChanged();
                       }),
                 watch(&ItemsState::postItemStatus, &ItemsCubit::postItemStatusChanged),
                 watch(&ItemsState::filter, &ItemsCubit::filterChanged));
}

QString ItemsCubit::searchQ() const {
    return m_state.filter ? m_state.filter->searchQ.value_or(QString()) : QString();
}

QVariant ItemsCubit::parentId() const {
    return m_state.filter && m_state.filter->parentId ? QVariant(*m_state.filter->parentId)
                                                      : QVariant();
}

int ItemsCubit::itemCategory() const {
    return static_cast<int>(m_state.filter ? m_state.filter->itemCategory : ItemCategory::All);
}

std::optional<ItemModel> ItemsCubit::shownItem(const QString& id) const {
    const auto& shown = m_state.itemsRequestStatus.data();
    if (!shown)
        return std::nullopt;
    for (const auto& item : *shown) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

void ItemsCubit::resetPostStatus() {
    publishPostStatus(UiStatus::initial);
}

void ItemsCubit::reset() {
    ++m_syncGeneration;
    ++m_accountEpoch;
    if (m_syncManager)
        m_syncManager->discardRunning();
    publish(ItemsState{});
}

// ---- filter ----------------------------------------------------------------

bool ItemsCubit::applyFilter(const ItemsFilterModel& filter) {
    if (m_state.filter == filter)
        return false;
    publish(m_state.copyWith(std::nullopt, std::nullopt, filter));
    // Every page that shows items relies on this: the list follows its filter.
    init();
    return true;
}

void ItemsCubit::setSearchText(const QString& text) {
    const std::optional<QString> search =
        text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (m_state.filter)
        applyFilter(m_state.filter->copyWith(std::nullopt, {}, [search] { return search; }));
    else
        applyFilter(ItemsFilterModel{search, std::nullopt, ItemCategory::All});
}

void ItemsCubit::setCategory(int category) {
    const auto value = static_cast<ItemCategory>(category);
    if (m_state.filter)
        applyFilter(m_state.filter->copyWith(value));
    else
        applyFilter(ItemsFilterModel{std::nullopt, std::nullopt, value});
}

void ItemsCubit::openCollection(qint64 collectionId) {
    const std::optional<qint64> id = collectionId;
    if (m_state.filter)
        applyFilter(m_state.filter->copyWith(ItemCategory::None, [id] { return id; }));
    else
        applyFilter(ItemsFilterModel{std::nullopt, id, ItemCategory::None});
}

void ItemsCubit::followCollections(CollectionCubit* collections) {
    connect(collections, &CollectionCubit::collectionOpened, this, &ItemsCubit::openCollection,
            Qt::UniqueConnection);
}

void ItemsCubit::leaveCollection(qint64 collectionId) {
    if (m_state.filter && m_state.filter->itemCategory == ItemCategory::None &&
        m_state.filter->parentId == collectionId)
        applyFilter(ItemsFilterModel{});
}

void ItemsCubit::applyStartFilter(const QVariant& collectionOfInterestId) {
    const auto collection = collectionWithId(collectionOfInterestId);
    applyFilter(ItemsFilterModel{std::nullopt, collection ? collection->id : std::nullopt,
                                 ItemCategory::All});
}

// ---- loading and sync ------------------------------------------------------

QCoro::Task<void> ItemsCubit::loadFromDb() {
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    const auto items = co_await repository->getItemsFromDb(m_state.filter);
    if (!self)
        co_return;
    publish(m_state.copyWith(items.isEmpty() ? RequestStatus<ItemModel>::initial()
                                             : RequestStatus<ItemModel>::success(items)));
}

QCoro::Task<void> ItemsCubit::initTask() {
    qDebug().noquote() << QStringLiteral("INIT #### ITEMS");
    QPointer<ItemsCubit> self(this);
    try {
        co_await loadFromDb();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Reading the local items failed: ") +
                                    QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!m_syncManager->lastSyncedAt())
        co_await runInitialSync();
    else
        syncInBackground();
}

QCoro::Task<bool> ItemsCubit::runInitialSync() {
    qDebug().noquote() << QStringLiteral("RUN INITIAL SYNC");
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    const auto syncManager = m_syncManager;
    const int generation = ++m_syncGeneration;
    const auto stillCurrent = [&] { return self && !m_closed && m_syncGeneration == generation; };

    const auto& shown = m_state.itemsRequestStatus.data();
    if (!shown || shown->isEmpty())
        publish(m_state.copyWith(RequestStatus<ItemModel>::loading()));

    // A full sync that was cut short (the app closed or killed) goes on where
    // its last stored page ended; the rows it holds are already here.
    const auto resumed = repository->fullSyncProgress();
    std::optional<PageKey> after = resumed ? std::optional(resumed->after) : std::nullopt;
    std::optional<QDateTime> firstAnswerDate =
        resumed ? std::optional(resumed->firstAnswerDate) : std::nullopt;
    bool more = true;
    try {
        while (more && stillCurrent()) {
            const auto page = co_await repository->getItems(after);
            if (!stillCurrent())
                co_return false;
            if (!page) {
                publish(m_state.copyWith(RequestStatus<ItemModel>::error(page.error().message)));
                co_return false;
            }
            if (!firstAnswerDate)
                firstAnswerDate =
                    page->serverDate.isValid() ? page->serverDate : QDateTime::currentDateTimeUtc();
            co_await repository->upsertItems(page->items);
            if (!stillCurrent())
                co_return false;
            // Only once the page is stored: a restart goes on after it.
            after = page->next;
            more = after.has_value();
            if (more)
                repository->saveFullSyncProgress(FullSyncProgress{*after, *firstAnswerDate});
            emit fullSyncPageStored();
            co_await loadFromDb();
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("The full sync failed locally: ") +
                                    QString::fromUtf8(error.what());
        if (stillCurrent())
            publish(m_state.copyWith(RequestStatus<ItemModel>::error(kUnexpected)));
        co_return false;
    }
    if (!stillCurrent() || more)
        co_return false;
    syncManager->saveLastSyncedAt(*firstAnswerDate);
    repository->saveFullSyncProgress(std::nullopt);
    co_return true;
}

QCoro::Task<void> ItemsCubit::syncInBackgroundTask() {
    qDebug().noquote() << QStringLiteral("Sync in background");
    QPointer<ItemsCubit> self(this);
    if (!m_syncManager->lastSyncedAt())
        co_return;
    // Never two deltas at once: a request while one runs makes it run once
    // more afterwards, and waits for that.
    if (m_deltaRunning) {
        m_deltaAgain = true;
        co_await qCoro(this, &ItemsCubit::deltaSettled);
        co_return;
    }
    m_deltaRunning = true;
    do {
        m_deltaAgain = false;
        co_await runDelta();
    } while (self && m_deltaAgain && !m_closed);
    if (!self)
        co_return;
    m_deltaRunning = false;
    emit deltaSettled();
}

QCoro::Task<void> ItemsCubit::runDelta() {
    QPointer<ItemsCubit> self(this);
    const auto syncManager = m_syncManager;
    try {
        const auto result = co_await syncManager->sync(m_state.filter);
        if (!self || m_closed)
            co_return;
        // A failed delta is silent: the list stays as the local database has it.
        if (result)
            co_await loadFromDb();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("The delta sync failed locally: ") +
                                    QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> ItemsCubit::refreshTask() {
    QPointer<ItemsCubit> self(this);
    ++m_syncGeneration;
    if (!m_syncManager->lastSyncedAt())
        co_await runInitialSync();
    else
        co_await syncInBackgroundTask();
}

// ---- changes ---------------------------------------------------------------

// Callers hand in named lambdas: g++ 12 destroys the captures of a lambda
// passed as a temporary into an awaited coroutine twice.
template <class Remote, class LocalWrite, class Refused>
QCoro::Task<void> ItemsCubit::runChange(Remote remote, LocalWrite localWrite, Refused refused) {
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    const quint64 epoch = m_accountEpoch;
    publishPostStatus(UiStatus::loading);
    try {
        auto result = co_await remote(*repository);
        if (!self || m_closed)
            co_return;
        if (!result) {
            publishPostStatus(UiStatus::error);
            co_return;
        }
        // Rows of an account that signed out meanwhile are not written.
        if (epoch != m_accountEpoch)
            co_return;
        if constexpr (std::is_void_v<typename decltype(result)::value_type>)
            co_await localWrite(*repository);
        else
            co_await localWrite(*repository, *result);
        if (!self)
            co_return;
        co_await loadFromDb();
        if (!self)
            co_return;
        if constexpr (!std::is_same_v<Refused, std::nullptr_t>) {
            if (refused(*result)) {
                if (self)
                    publishPostStatus(UiStatus::error);
                co_return;
            }
        }
        publishPostStatus(UiStatus::success);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Saving an item change failed: ") +
                                    QString::fromUtf8(error.what());
        if (self)
            publishPostStatus(UiStatus::error);
    }
}

QCoro::Task<void> ItemsCubit::addItemTask(ItemModel item) {
    auto remote = [item](ItemRepository& repo) { return repo.addItem(item); };
    // A row without an id cannot be stored; the local source leaves it out.
    auto write = [](ItemRepository& repo, const ItemModel& stored) {
        return repo.upsertItems(QList<ItemModel>{stored});
    };
    co_await runChange(std::move(remote), std::move(write));
}

QCoro::Task<void> ItemsCubit::addItemFromUrlTask(std::optional<CollectionModel> collection,
                                                 QString url) {
    QPointer<ItemsCubit> self(this);
    publishPostStatus(UiStatus::loading);
    try {
        const auto provider = sl().getShared<ExtractionProvider>();
        ItemModel item = co_await provider->extractToItem(url);
        if (!self)
            co_return;
        qDebug().noquote() << QStringLiteral("XXRR ") +
                                  QString::fromUtf8(QJsonDocument(item.toJson(std::nullopt))
                                                        .toJson(QJsonDocument::Compact));
        item = item.copyWith(collection);
        co_await addItemTask(item);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Adding from a link failed: ") +
                                    QString::fromUtf8(error.what());
        if (self)
            publishPostStatus(UiStatus::error);
    }
}

QCoro::Task<void> ItemsCubit::updateItemTask(ItemModel item,
                                             std::optional<QString> removedThumbnail) {
    if (!item.id)
        co_return;
    ItemUpdate changes;
    changes.title = item.title;
    changes.description = item.description;
    changes.tags = item.tags;
    const std::optional<qint64> collectionId = item.collection ? item.collection->id : std::nullopt;
    changes.collectionId = [collectionId] { return collectionId; };
    changes.contentType = item.contentType;
    changes.thumbnailUrl = item.thumbnailUrl;
    changes.url = item.url;
    changes.platform = item.platform;
    changes.relatedLinks = item.relatedLinks;
    changes.color = [color = item.color] { return color; };
    changes.removedThumbnail = std::move(removedThumbnail);
    changes.clearsEmptied = true;
    changes.expectedUpdatedAt = item.updatedAtExact;

    auto remote = [id = *item.id, pinned = item.isPinned, changes](ItemRepository& repo) {
        return repo.editItem(id, pinned, changes);
    };
    // Refused or not, the row as the backend has it now goes to the mirror,
    // so the list and a reopened form show it.
    auto write = [](ItemRepository& repo, const ItemEditResult& edit) {
        return edit.item.deletedAt ? repo.hardDeleteItems(QStringList(*edit.item.id))
                                   : repo.upsertItems(QList<ItemModel>{edit.item});
    };
    // The form hears of the conflict before it hears of the failure.
    auto refused = [this](const ItemEditResult& edit) {
        if (edit.conflict)
            emit editConflict(*edit.item.id, kChangedElsewhere);
        return edit.conflict;
    };
    co_await runChange(std::move(remote), std::move(write), std::move(refused));
}

QCoro::Task<void> ItemsCubit::togglePinItemTask(ItemModel item) {
    if (!item.id)
        co_return;
    auto remote = [id = *item.id, pinned = !item.isPinned](ItemRepository& repo) {
        return repo.updateItem(id, pinned, {});
    };
    auto write = [](ItemRepository& repo, const ItemModel& stored) {
        return repo.upsertItems(QList<ItemModel>{stored});
    };
    co_await runChange(std::move(remote), std::move(write));
}

QCoro::Task<void> ItemsCubit::deleteItemTask(QString id, std::optional<QString> thumbnailUrl) {
    auto remote = [id, thumbnailUrl](ItemRepository& repo) {
        return repo.deleteItem(id, thumbnailUrl);
    };
    auto write = [id](ItemRepository& repo) { return repo.hardDeleteItems(QStringList{id}); };
    co_await runChange(std::move(remote), std::move(write));
}

QCoro::Task<void> ItemsCubit::bulkDeleteItemsTask(QStringList ids) {
    // Rows the backend did not mark (gone already, or not the user's) are
    // stale here as well, so every requested id leaves the device.
    auto remote = [ids](ItemRepository& repo) { return repo.bulkDeleteItems(ids); };
    auto write = [ids](ItemRepository& repo, const QStringList&) {
        return repo.hardDeleteItems(ids);
    };
    co_await runChange(std::move(remote), std::move(write));
}

QCoro::Task<void> ItemsCubit::bulkUpdateCollectionTask(QStringList ids,
                                                       std::optional<CollectionModel> collection) {
    const std::optional<qint64> parentId = collection ? collection->id : std::nullopt;
    auto remote = [ids, parentId](ItemRepository& repo) {
        return repo.bulkUpdateCollection(ids, parentId);
    };
    auto write = [](ItemRepository& repo, const QList<ItemModel>& moved) {
        return repo.upsertItems(moved);
    };
    co_await runChange(std::move(remote), std::move(write));
}

// ---- QML entry points ------------------------------------------------------

void ItemsCubit::togglePinItem(const QString& id) {
    if (const auto item = shownItem(id))
        togglePinItemTask(*item);
}

void ItemsCubit::deleteItem(const QString& id) {
    const auto item = shownItem(id);
    deleteItemTask(id, item ? item->thumbnailUrl : std::nullopt);
}

void ItemsCubit::bulkUpdateCollection(const QStringList& ids, const QVariant& collectionId,
                                      const QJSValue& done) {
    bulkMoveAndReport(ids, collectionWithId(collectionId), done);
}

QCoro::Task<void> ItemsCubit::bulkMoveAndReport(QStringList ids,
                                                std::optional<CollectionModel> collection,
                                                QJSValue done) {
    QPointer<ItemsCubit> self(this);
    co_await bulkUpdateCollectionTask(std::move(ids), std::move(collection));
    if (!self)
        co_return;
    const bool saved = m_state.postItemStatus == UiStatus::success;
    if (done.isCallable())
        done.call({QJSValue(saved)});
}

void ItemsCubit::addItemFromUrlIn(const QVariant& collection, const QString& url) {
    std::optional<CollectionModel> chosen;
    if (collection.canConvert<CollectionValue>())
        chosen = collection.value<CollectionValue>().toOptional();
    addItemFromUrlTask(chosen, url);
}

QVariantMap ItemsCubit::itemForm(const QString& id) const {
    const auto item = shownItem(id);
    return item ? item_form::formOf(*item) : QVariantMap();
}

void ItemsCubit::addItemFromForm(const QVariantMap& form, const QVariant& image) {
    QVariantMap values = form;
    values.insert(QStringLiteral("image"), image);
    const ItemModel item = item_form::itemFromForm(values);
    logFormItem(item);
    addItemTask(item);
}

void ItemsCubit::updateItemFromForm(const QString& id, const QVariantMap& form,
                                    const QVariant& image) {
    const auto saved = shownItem(id);
    QVariantMap values = form;
    values.insert(QStringLiteral("image"), image);
    const ItemModel item = item_form::itemFromForm(values, id);
    logFormItem(item);
    updateItemTask(item, item_form::removedThumbnail(saved ? saved->thumbnailUrl : std::nullopt,
                                                     FileValue::fromVariant(image)));
}

ItemsCubit* ItemsCubit::create(QQmlEngine*, QJSEngine*) {
    return registrySingleton<ItemsCubit>();
}

} // namespace brinka
