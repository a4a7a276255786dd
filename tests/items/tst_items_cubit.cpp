// The items state holder, its repository and the delta sync over a real
// SQLite file, with the backend replaced by an in-memory double.

#include "core/database/app_database.h"
#include "core/di/service_registry.h"
#include "core/helpers/json_read.h"
#include "core/services/cache/cache_helper.h"
#include "items/fake_item_remote.h"
#include "modules/items/data/item_repository_impl.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_sync_manager.h"
#include "support/settle_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brinka;
using namespace brinka::testing;

namespace {

struct Published {
    UiStatus status;
    qsizetype count;
    bool operator==(const Published&) const = default;
};

} // namespace

class TestItemsCubit : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<FakeItemRemote> m_remote;
    std::shared_ptr<ItemLocalDataSource> m_local;
    std::shared_ptr<ItemRepositoryImpl> m_repository;
    std::shared_ptr<ItemsSyncManager> m_sync;
    std::unique_ptr<ItemsCubit> m_cubit;
    QList<Published> m_published;
    QList<UiStatus> m_postStatuses;

    QList<ItemModel> localItems() { return settle(m_local->getItems(std::nullopt)); }
    std::optional<QString> savedSyncText() {
        const QVariant value = CacheHelper::getData(prefs::itemsLastSyncedAt);
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        CacheHelper::initAt(m_dir->filePath(QStringLiteral("preferences.json")));
        m_remote = std::make_shared<FakeItemRemote>();
        m_local = std::make_shared<ItemLocalDataSource>(
            std::make_shared<AppDatabase>(m_dir->filePath(QStringLiteral("brinka.sqlite"))));
        m_repository = std::make_shared<ItemRepositoryImpl>(m_remote, m_local);
        m_sync = std::make_shared<ItemsSyncManager>(m_repository);
        m_cubit = std::make_unique<ItemsCubit>(m_repository, m_sync);
        m_published.clear();
        m_postStatuses.clear();
        connect(m_cubit.get(), &ItemsCubit::itemsRequestStatusChanged, this, [this] {
            const auto& status = m_cubit->state().itemsRequestStatus;
            m_published.append({status.status(), status.data() ? status.data()->size() : -1});
        });
        connect(m_cubit.get(), &ItemsCubit::postItemStatusChanged, this,
                [this] { m_postStatuses.append(m_cubit->postItemStatus()); });
        sl().registerSingleton<ExtractionProvider>(std::make_shared<FakeExtraction>());
    }

    void cleanup() {
        // Background deltas started by init() finish before the stores go.
        QTest::qWait(30);
        m_cubit.reset();
        m_sync.reset();
        m_repository.reset();
        m_local.reset();
        m_remote.reset();
        sl().unregister<ExtractionProvider>();
        m_dir.reset();
    }

    // ---- full sync -----------------------------------------------------

    void firstStartFillsPageByPage() {
        m_remote->fill(65);
        settle(m_cubit->initTask());

        // The empty local read equals the start state and is not announced.
        const QList<Published> expected{{UiStatus::loading, -1},
                                        {UiStatus::success, 30},
                                        {UiStatus::success, 60},
                                        {UiStatus::success, 65}};
        QCOMPARE(m_published, expected);
        // Each page starts after the last row of the one before.
        QCOMPARE(m_remote->pageAfter, (QStringList{"", "36", "6"}));
        QCOMPARE(localItems().size(), 65);
        QCOMPARE(m_cubit->items()->count(), 65);
        // The backend's clock of the first answer, less a minute.
        QCOMPARE(savedSyncText(), QStringLiteral("2030-01-02T03:03:05.000Z"));
        QCOMPARE(m_sync->lastSyncedAt(), m_remote->serverNow.addSecs(-60));
    }

    void aFullPageWithNothingAfterItIsTheLast() {
        m_remote->fill(30);
        QVERIFY(settle(m_cubit->runInitialSync()));
        QCOMPARE(m_remote->pageAfter, QStringList{""});
        QCOMPARE(m_cubit->items()->count(), 30);
        QVERIFY(savedSyncText());
    }

    void failureOnSecondPageKeepsTheFirst() {
        m_remote->fill(45);
        m_remote->failPageAfter = QStringLiteral("16");
        QVERIFY(!settle(m_cubit->runInitialSync()));
        QCOMPARE(m_cubit->itemsStatus(), UiStatus::error);
        QCOMPARE(
            m_cubit->itemsErrorMessage(),
            QStringLiteral("Network connection issue. Please check your internet connection."));
        QCOMPARE(localItems().size(), 30);
        QVERIFY(!savedSyncText());

        // The next start shows the stored page and goes on after it.
        m_remote->failPageAfter.reset();
        m_remote->pageAfter.clear();
        settle(m_cubit->initTask());
        QCOMPARE(m_remote->pageAfter, QStringList{"16"});
        QCOMPARE(m_cubit->items()->count(), 45);
        QVERIFY(savedSyncText());
        QVERIFY(!m_repository->fullSyncProgress());
    }

    void aNewerFullSyncStopsTheOlder() {
        m_remote->fill(40);
        m_remote->pages.close();
        auto older = m_cubit->runInitialSync();
        QCOMPARE(m_remote->pageAfter, QStringList{""});
        // The retry starts over while the first page is still under way.
        auto newer = m_cubit->refreshTask();
        m_remote->pages.open();
        QVERIFY(!settle(std::move(older)));
        settle(std::move(newer));
        // The older run asked for nothing after its first page.
        QCOMPARE(m_remote->pageAfter, (QStringList{"", "", "11"}));
        QCOMPARE(m_cubit->items()->count(), 40);
        QVERIFY(savedSyncText());
    }

    void aListOnScreenStaysDuringAFullSync() {
        settle(m_local->upsertItems({FakeItemRemote::row(900, 1)}));
        settle(m_cubit->initTask()); // empty backend: the list is what the device had
        QCOMPARE(m_published.first(), (Published{UiStatus::success, 1}));
        QVERIFY(!m_published.contains(Published{UiStatus::loading, -1}));
    }

    // ---- delta sync ----------------------------------------------------

    void deltaUpsertsLiveRowsAndRemovesDeletedOnes() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
        settle(m_local->upsertItems({FakeItemRemote::row(1, 10), FakeItemRemote::row(2, 20)}));
        auto edited = FakeItemRemote::row(1, 10, QStringLiteral("Edited elsewhere"));
        auto gone = FakeItemRemote::row(2, 20);
        gone.deletedAt = m_remote->serverNow;
        auto noId = FakeItemRemote::row(3, 30);
        noId.id.reset();
        m_remote->delta = {edited, gone, FakeItemRemote::row(4, 40), noId};

        settle(m_cubit->syncInBackgroundTask());
        QCOMPARE(m_remote->deltaSince,
                 QList<QDateTime>{QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)});
        const auto stored = localItems();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).id, QStringLiteral("4"));
        QCOMPARE(stored.at(1).title, QStringLiteral("Edited elsewhere"));
        QCOMPARE(m_cubit->items()->count(), 2);
        QCOMPARE(savedSyncText(), QStringLiteral("2030-01-02T03:03:05.000Z"));
    }

    void deltasNeverOverlap() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
        m_remote->delta = {FakeItemRemote::row(1, 10)};
        // Three triggers at once: the first runs, the others make it run once more.
        auto first = m_cubit->syncInBackgroundTask();
        auto second = m_cubit->syncInBackgroundTask();
        auto third = m_cubit->syncInBackgroundTask();
        settle(std::move(second));
        settle(std::move(third));
        settle(std::move(first));
        QCOMPARE(m_remote->maxDeltasAtOnce, 1);
        QCOMPARE(m_remote->deltaSince.size(), 2);
        QCOMPARE(m_cubit->items()->count(), 1);
    }

    void failedDeltaChangesNothing() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
        m_remote->failDelta = true;
        m_remote->delta = {FakeItemRemote::row(1, 10)};
        const auto result = settle(m_sync->sync(std::nullopt));
        QVERIFY(!result);
        QCOMPARE(result.error().message, QStringLiteral("Request timed out. Please try again."));
        QVERIFY(localItems().isEmpty());
        QCOMPARE(savedSyncText(), QStringLiteral("2030-01-01T00:00:00.000Z"));
    }

    void noLastSyncTimeMeansNoDelta() {
        QVERIFY(settle(m_sync->sync(std::nullopt)));
        QVERIFY(m_remote->deltaSince.isEmpty());
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("not a date"));
        QVERIFY(!m_sync->lastSyncedAt());
        QVERIFY(settle(m_sync->sync(std::nullopt)));
        QVERIFY(m_remote->deltaSince.isEmpty());
    }

    void deltaOfADiscardedAccountWritesNothing() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
        m_remote->delta = {FakeItemRemote::row(1, 10)};
        auto running = m_sync->sync(std::nullopt);
        m_cubit->reset(); // the mirror was emptied for another account
        QVERIFY(!settle(std::move(running)));
        QVERIFY(localItems().isEmpty());
    }

    // ---- filter --------------------------------------------------------

    void filtersNarrowTheLocalListOnly() {
        m_remote->fill(3);
        m_remote->rows[0].isPinned = true;
        settle(m_cubit->initTask());
        QSignalSpy filterChanged(m_cubit.get(), &ItemsCubit::filterChanged);
        m_cubit->setCategory(static_cast<int>(ItemCategory::Pinned));
        QCOMPARE(filterChanged.size(), 1);
        m_cubit->applyFilter(*m_cubit->state().filter); // equal: not published again
        QCOMPARE(filterChanged.size(), 1);
        settle(m_cubit->initTask());
        QCOMPARE(m_cubit->items()->count(), 1);

        m_cubit->setSearchText(QStringLiteral("Item"));
        QCOMPARE(m_cubit->searchQ(), QStringLiteral("Item"));
        QCOMPARE(m_cubit->itemCategory(), static_cast<int>(ItemCategory::Pinned));
        m_cubit->openCollection(5);
        QCOMPARE(m_cubit->parentId(), QVariant(qint64(5)));
        QCOMPARE(m_cubit->itemCategory(), static_cast<int>(ItemCategory::None));
        m_cubit->leaveCollection(6);
        QCOMPARE(m_cubit->parentId(), QVariant(qint64(5)));
        m_cubit->leaveCollection(5);
        QCOMPARE(m_cubit->state().filter, ItemsFilterModel{});
        m_cubit->setSearchText(QString());
        QCOMPARE(m_cubit->state().filter->searchQ, std::nullopt);
    }

    void aPageOpenedStraightOnACollectionShowsItsItems() {
        // A deep link starts on the collection's page: no home page ever
        // asked the list to load.
        m_remote->fill(3);
        CollectionModel folder;
        folder.id = 5;
        m_remote->rows[1].collection = folder;
        QVERIFY(settle(m_cubit->runInitialSync()));
        m_cubit->reset();
        QCOMPARE(m_cubit->items()->count(), 0);

        m_cubit->openCollection(5);
        QTRY_COMPARE(m_cubit->items()->count(), 1);
        QCOMPARE(m_cubit->state().itemsRequestStatus.data()->first().id, QStringLiteral("2"));
    }

    // ---- changes -------------------------------------------------------

    void addItemPublishesLoadingThenSuccess() {
        m_remote->fill(2);
        settle(m_cubit->initTask());
        ItemModel added;
        added.url = QStringLiteral("https://example.com/new");
        added.title = QStringLiteral("New");
        added.isPinned = true;
        settle(m_cubit->addItemTask(added));
        QCOMPARE(m_postStatuses, (QList<UiStatus>{UiStatus::loading, UiStatus::success}));
        // Pinned first.
        QCOMPARE(m_cubit->state().itemsRequestStatus.data()->first().title, QStringLiteral("New"));
    }

    void failedChangeWritesNothing() {
        m_remote->failChanges = true;
        ItemModel added;
        added.title = QStringLiteral("New");
        settle(m_cubit->addItemTask(added));
        QCOMPARE(m_postStatuses, (QList<UiStatus>{UiStatus::loading, UiStatus::error}));
        QVERIFY(localItems().isEmpty());
        m_cubit->resetPostStatus();
        QCOMPARE(m_cubit->postItemStatus(), UiStatus::initial);
    }

    void addItemFromUrlPublishesLoadingOnce() {
        settle(m_cubit->addItemFromUrlTask(std::nullopt, QStringLiteral("https://example.com/a")));
        QCOMPARE(m_postStatuses, (QList<UiStatus>{UiStatus::loading, UiStatus::success}));
        QCOMPARE(localItems().first().title, QStringLiteral("Extracted"));
    }

    void updateWithoutIdDoesNothing() {
        settle(m_cubit->updateItemTask(ItemModel{}));
        QVERIFY(m_postStatuses.isEmpty());
        QVERIFY(m_remote->updates.isEmpty());
    }

    void updateSendsWhatTheFormShows() {
        m_remote->fill(1);
        m_remote->rows[0].thumbnailUrl = QStringLiteral("user/2030-01-02/1-000001.png");
        settle(m_cubit->initTask());
        ItemModel edited = m_remote->rows[0];
        edited.url = QStringLiteral("https://example.com/moved");
        edited.platform = QStringLiteral("Example");
        edited.relatedLinks = QStringList{QStringLiteral("https://example.com/more")};
        edited.color.reset(); // the colour was taken away
        edited.thumbnailUrl.reset();
        settle(m_cubit->updateItemTask(edited, QStringLiteral("user/2030-01-02/1-000001.png")));

        QCOMPARE(m_remote->updates.size(), 1);
        const auto& [pinned, changes] = m_remote->updates.first();
        const QJsonObject body = ItemRemoteDataSource::updateBody(pinned, changes);
        QCOMPARE(body.value(QStringLiteral("url")).toString(),
                 QStringLiteral("https://example.com/moved"));
        QCOMPARE(body.value(QStringLiteral("platform")).toString(), QStringLiteral("Example"));
        QCOMPARE(body.value(QStringLiteral("relatedLinks")).toArray().size(), 1);
        QVERIFY(body.contains(QStringLiteral("color")) &&
                body.value(QStringLiteral("color")).isNull());
        QVERIFY(body.contains(QStringLiteral("thumbnail_url")) &&
                body.value(QStringLiteral("thumbnail_url")).isNull());
        QVERIFY(body.contains(QStringLiteral("parent_id")) &&
                body.value(QStringLiteral("parent_id")).isNull());
        QCOMPARE(localItems().first().url, QStringLiteral("https://example.com/moved"));
        QCOMPARE(localItems().first().thumbnailUrl, std::nullopt);
    }

    void editSendsEmptiedFieldsAsCleared() {
        m_remote->fill(1);
        m_remote->rows[0].description = QStringLiteral("Old text");
        m_remote->rows[0].tags = QStringList{QStringLiteral("old")};
        settle(m_cubit->initTask());
        ItemModel edited = localItems().first();
        edited.description.reset();
        edited.tags.reset();
        edited.relatedLinks.reset();
        settle(m_cubit->updateItemTask(edited));
        const auto& [pinned, changes] = m_remote->updates.first();
        const QJsonObject body = ItemRemoteDataSource::updateBody(pinned, changes);
        QVERIFY(body.contains(QStringLiteral("description")) &&
                body.value(QStringLiteral("description")).isNull());
        QCOMPARE(body.value(QStringLiteral("tags")), QJsonValue(QJsonArray()));
        QCOMPARE(body.value(QStringLiteral("relatedLinks")), QJsonValue(QJsonArray()));
        QCOMPARE(localItems().first().description, std::nullopt);
        QCOMPARE(m_cubit->postItemStatus(), UiStatus::success);
    }

    void staleEditIsRefusedAndTheListShowsTheCurrentVersion() {
        m_remote->fill(1);
        settle(m_cubit->initTask());
        const ItemModel opened = localItems().first(); // the form opens on version "v1"
        // Another device saves in between.
        m_remote->rows[0].title = QStringLiteral("Renamed elsewhere");
        m_remote->rows[0].updatedAtExact = QStringLiteral("v7");
        QSignalSpy conflicts(m_cubit.get(), &ItemsCubit::editConflict);

        ItemModel stale = opened;
        stale.title = QStringLiteral("My stale title");
        settle(m_cubit->updateItemTask(stale));

        QCOMPARE(conflicts.size(), 1);
        QCOMPARE(conflicts.first().at(0).toString(), QStringLiteral("1"));
        QCOMPARE(conflicts.first().at(1).toString(), QStringLiteral("item_changed_elsewhere"));
        QCOMPARE(m_postStatuses.last(), UiStatus::error);
        QCOMPARE(m_remote->rows[0].title, QStringLiteral("Renamed elsewhere"));
        QCOMPARE(localItems().first().title, QStringLiteral("Renamed elsewhere"));
        // The form reloads from the list and saves over the version it now shows.
        const QVariantMap form = m_cubit->itemForm(QStringLiteral("1"));
        QCOMPARE(form.value(QStringLiteral("version")).toString(), QStringLiteral("v7"));
        ItemModel fresh = localItems().first();
        fresh.title = QStringLiteral("Decided again");
        settle(m_cubit->updateItemTask(fresh));
        QCOMPARE(m_postStatuses.last(), UiStatus::success);
        QCOMPARE(m_remote->rows[0].title, QStringLiteral("Decided again"));
    }

    void togglePinSendsOnlyThePin() {
        m_remote->fill(1);
        settle(m_cubit->initTask());
        m_cubit->togglePinItem(QStringLiteral("1"));
        QTRY_COMPARE(m_cubit->postItemStatus(), UiStatus::success);
        const auto& [pinned, changes] = m_remote->updates.first();
        QCOMPARE(ItemRemoteDataSource::updateBody(pinned, changes),
                 (QJsonObject{{QStringLiteral("is_pinned"), true}}));
        QVERIFY(localItems().first().isPinned);
    }

    void deletesRemoveLocalRows() {
        m_remote->fill(4);
        m_remote->rows[3].thumbnailUrl = QStringLiteral("u/d/4.png");
        settle(m_cubit->initTask());
        m_cubit->deleteItem(QStringLiteral("4"));
        QTRY_COMPARE(m_cubit->items()->count(), 3);
        // The single delete passes the shown item's thumbnail.
        QCOMPARE(m_remote->deletes.first().second, QStringLiteral("u/d/4.png"));

        settle(m_cubit->bulkDeleteItemsTask({QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(m_remote->bulkDeletes.size(), 1);
        QCOMPARE(m_cubit->items()->count(), 1);
        QCOMPARE(m_cubit->postItemStatus(), UiStatus::success);
    }

    void bulkMoveWritesTheMovedRows() {
        m_remote->fill(3);
        settle(m_cubit->initTask());
        CollectionModel folder;
        folder.id = 9;
        settle(
            m_cubit->bulkUpdateCollectionTask({QStringLiteral("1"), QStringLiteral("3")}, folder));
        ItemsFilterModel inFolder;
        inFolder.itemCategory = ItemCategory::None;
        inFolder.parentId = 9;
        QCOMPARE(settle(m_local->getItems(inFolder)).size(), 2);
        QCOMPARE(m_cubit->postItemStatus(), UiStatus::success);
    }

    void resetStopsARunningFullSync() {
        m_remote->fill(40);
        m_remote->pages.close();
        auto running = m_cubit->runInitialSync();
        m_cubit->reset();
        m_remote->pages.open();
        QVERIFY(!settle(std::move(running)));
        QVERIFY(localItems().isEmpty());
        QCOMPARE(m_cubit->state(), ItemsState{});
        QVERIFY(!savedSyncText());
    }
};

QTEST_GUILESS_MAIN(TestItemsCubit)
#include "tst_items_cubit.moc"
