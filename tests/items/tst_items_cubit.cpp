// The items state holder, its repository and the delta sync over a real
// SQLite file, with the backend replaced by an in-memory double.

#include "core/di/service_registry.h"
#include "core/helpers/json_read.h"
#include "core/services/cache/cache_helper.h"
#include "items/fake_item_remote.h"
#include "modules/items/logic/item_form_backend.h"
#include "support/items_flow.h"
#include "support/temp_storage.h"

#include <QSignalSpy>
#include <QTest>

using namespace brinka;
using namespace brinka::testing;

namespace {

// A last sync a day before the fake backend's clock.
const QString kEarlierSync = QStringLiteral("2030-01-01T00:00:00.000Z");

// The update body clears the column: the key is sent, as null.
bool clears(const QJsonObject& body, const char* column) {
    const QString key = QString::fromLatin1(column);
    return body.contains(key) && body.value(key).isNull();
}

struct Published {
    UiStatus status;
    qsizetype count;
    bool operator==(const Published&) const = default;
};

} // namespace

class TestItemsCubit : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<TempDatabase> m_storage;
    std::unique_ptr<ItemsFlow<FakeItemRemote>> m_flow;
    QList<Published> m_published;
    QList<UiStatus> m_postStatuses;

    FakeItemRemote& remote() { return *m_flow->remote; }
    ItemsCubit& cubit() { return *m_flow->cubit; }
    QList<ItemModel> localItems() { return m_flow->localItems(); }
    std::optional<QString> savedSyncText() {
        const QVariant value = CacheHelper::getData(prefs::itemsLastSyncedAt);
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }

private slots:
    void init() {
        m_prefs = std::make_unique<TempPreferences>();
        m_storage = std::make_unique<TempDatabase>();
        m_flow = std::make_unique<ItemsFlow<FakeItemRemote>>(std::make_shared<FakeItemRemote>(),
                                                             m_storage->database());
        m_published.clear();
        m_postStatuses.clear();
        connect(&cubit(), &ItemsCubit::itemsRequestStatusChanged, this, [this] {
            const auto& status = cubit().state().itemsRequestStatus;
            m_published.append({status.status(), status.data() ? status.data()->size() : -1});
        });
        connect(&cubit(), &ItemsCubit::postItemStatusChanged, this,
                [this] { m_postStatuses.append(cubit().postItemStatus()); });
        sl().registerSingleton<ExtractionProvider>(std::make_shared<FakeExtraction>());
    }

    void cleanup() {
        // Deltas that a load left running in the background (each load with
        // a last-sync time starts one) end before the stores go.
        remote().pages.open();
        m_flow->finish();
        m_flow.reset();
        sl().unregister<ExtractionProvider>();
        m_storage.reset();
        m_prefs.reset();
    }

    // ---- full sync -----------------------------------------------------

    void firstStartFillsPageByPage() {
        remote().fill(65);
        QList<std::pair<int, int>> progress;
        connect(&cubit(), &ItemsCubit::syncProgressChanged, this, [&] {
            progress.append({cubit().syncDone(), cubit().syncTotal()});
        });
        settle(cubit().initTask());

        // The empty local read equals the start state and is not announced.
        const QList<Published> expected{{UiStatus::loading, -1},
                                        {UiStatus::success, 30},
                                        {UiStatus::success, 60},
                                        {UiStatus::success, 65}};
        QCOMPARE(m_published, expected);
        // Each page starts after the last row of the one before.
        QCOMPARE(remote().pageAfter, (QStringList{"", "36", "6"}));
        QCOMPARE(localItems().size(), 65);
        QCOMPARE(cubit().items()->count(), 65);
        // "Syncing 30 of 65 links", and nothing once done.
        const QList<std::pair<int, int>> expectedProgress{{30, 65}, {60, 65}, {65, 65}, {0, 0}};
        QCOMPARE(progress, expectedProgress);
        // The backend's clock of the first answer, less a minute.
        QCOMPARE(savedSyncText(), QStringLiteral("2030-01-02T03:03:05.000Z"));
        QCOMPARE(m_flow->sync->lastSyncedAt(), remote().serverNow.addSecs(-60));
    }

    void aFullPageWithNothingAfterItIsTheLast() {
        remote().fill(30);
        QVERIFY(settle(cubit().runInitialSync()));
        QCOMPARE(remote().pageAfter, QStringList{""});
        QCOMPARE(cubit().items()->count(), 30);
        QVERIFY(savedSyncText());
    }

    void failureOnSecondPageKeepsTheFirst() {
        remote().fill(45);
        remote().failPageAfter = QStringLiteral("16");
        QVERIFY(!settle(cubit().runInitialSync()));
        QCOMPARE(cubit().itemsStatus(), UiStatus::error);
        QCOMPARE(
            cubit().itemsErrorMessage(),
            QStringLiteral("Network connection issue. Please check your internet connection."));
        QCOMPARE(localItems().size(), 30);
        QVERIFY(!savedSyncText());

        // The next start shows the stored page and goes on after it.
        remote().failPageAfter.reset();
        remote().pageAfter.clear();
        settle(cubit().initTask());
        QCOMPARE(remote().pageAfter, QStringList{"16"});
        QCOMPARE(cubit().items()->count(), 45);
        QVERIFY(savedSyncText());
        QVERIFY(!m_flow->repository->fullSyncProgress());
    }

    void aNewerFullSyncStopsTheOlder() {
        remote().fill(40);
        remote().pages.close();
        auto older = cubit().runInitialSync();
        QCOMPARE(remote().pageAfter, QStringList{""});
        // The retry starts over while the first page is still under way.
        auto newer = cubit().refreshTask();
        remote().pages.open();
        QVERIFY(!settle(std::move(older)));
        settle(std::move(newer));
        // The older run asked for nothing after its first page.
        QCOMPARE(remote().pageAfter, (QStringList{"", "", "11"}));
        QCOMPARE(cubit().items()->count(), 40);
        QVERIFY(savedSyncText());
    }

    void aListOnScreenStaysDuringAFullSync() {
        settle(m_flow->local->upsertItems({FakeItemRemote::row(900, 1)}));
        settle(cubit().initTask()); // empty backend: the list is what the device had
        QCOMPARE(m_published.first(), (Published{UiStatus::success, 1}));
        QVERIFY(!m_published.contains(Published{UiStatus::loading, -1}));
    }

    // ---- delta sync ----------------------------------------------------

    void deltaUpsertsLiveRowsAndRemovesDeletedOnes() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, kEarlierSync);
        settle(
            m_flow->local->upsertItems({FakeItemRemote::row(1, 10), FakeItemRemote::row(2, 20)}));
        auto edited = FakeItemRemote::row(1, 10, QStringLiteral("Edited elsewhere"));
        auto gone = FakeItemRemote::row(2, 20);
        gone.deletedAt = remote().serverNow;
        auto noId = FakeItemRemote::row(3, 30);
        noId.id.reset();
        remote().delta = {edited, gone, FakeItemRemote::row(4, 40), noId};

        settle(cubit().syncInBackgroundTask());
        QCOMPARE(remote().deltaSince,
                 QList<QDateTime>{QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)});
        const auto stored = localItems();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).id, QStringLiteral("4"));
        QCOMPARE(stored.at(1).title, QStringLiteral("Edited elsewhere"));
        QCOMPARE(cubit().items()->count(), 2);
        QCOMPARE(savedSyncText(), QStringLiteral("2030-01-02T03:03:05.000Z"));
    }

    void deltasNeverOverlap() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, kEarlierSync);
        remote().delta = {FakeItemRemote::row(1, 10)};
        // Three triggers at once: the first runs, the others make it run once more.
        auto first = cubit().syncInBackgroundTask();
        auto second = cubit().syncInBackgroundTask();
        auto third = cubit().syncInBackgroundTask();
        settle(std::move(second));
        settle(std::move(third));
        settle(std::move(first));
        QCOMPARE(remote().maxDeltasAtOnce, 1);
        QCOMPARE(remote().deltaSince.size(), 2);
        QCOMPARE(cubit().items()->count(), 1);
    }

    void failedDeltaChangesNothing() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, kEarlierSync);
        remote().failDelta = true;
        remote().delta = {FakeItemRemote::row(1, 10)};
        const auto result = settle(m_flow->sync->delta());
        QVERIFY(!result);
        QCOMPARE(result.error, QStringLiteral("Request timed out. Please try again."));
        QVERIFY(localItems().isEmpty());
        QCOMPARE(savedSyncText(), kEarlierSync);
    }

    void noLastSyncTimeMeansNoDelta() {
        QVERIFY(settle(m_flow->sync->delta()));
        QVERIFY(remote().deltaSince.isEmpty());
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("not a date"));
        QVERIFY(!m_flow->sync->lastSyncedAt());
        QVERIFY(settle(m_flow->sync->delta()));
        QVERIFY(remote().deltaSince.isEmpty());
    }

    void deltaOfADiscardedAccountWritesNothing() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, kEarlierSync);
        remote().delta = {FakeItemRemote::row(1, 10)};
        auto running = m_flow->sync->delta();
        cubit().reset(); // the mirror was emptied for another account
        QVERIFY(!settle(std::move(running)));
        QVERIFY(localItems().isEmpty());
    }

    // ---- filter --------------------------------------------------------

    void filtersNarrowTheLocalListOnly() {
        remote().fill(3);
        remote().rows[0].isPinned = true;
        settle(cubit().initTask());
        QSignalSpy filterChanged(&cubit(), &ItemsCubit::filterChanged);
        cubit().setCategory(static_cast<int>(ItemCategory::Pinned));
        QCOMPARE(filterChanged.size(), 1);
        cubit().applyFilter(*cubit().state().filter); // equal: not published again
        QCOMPARE(filterChanged.size(), 1);
        settle(cubit().initTask());
        QCOMPARE(cubit().items()->count(), 1);

        cubit().setSearchText(QStringLiteral("Item"));
        QCOMPARE(cubit().searchQ(), QStringLiteral("Item"));
        QCOMPARE(cubit().itemCategory(), static_cast<int>(ItemCategory::Pinned));
        cubit().openCollection(5);
        QCOMPARE(cubit().parentId(), QVariant(qint64(5)));
        QCOMPARE(cubit().itemCategory(), static_cast<int>(ItemCategory::None));
        cubit().leaveCollection(6);
        QCOMPARE(cubit().parentId(), QVariant(qint64(5)));
        cubit().leaveCollection(5);
        QCOMPARE(cubit().state().filter, ItemsFilterModel{});
        cubit().setSearchText(QString());
        QCOMPARE(cubit().state().filter->searchQ, std::nullopt);
    }

    void aPageOpenedStraightOnACollectionShowsItsItems() {
        // A deep link starts on the collection's page: no home page ever
        // asked the list to load.
        remote().fill(3);
        CollectionModel folder;
        folder.id = 5;
        remote().rows[1].collection = folder;
        QVERIFY(settle(cubit().runInitialSync()));
        cubit().reset();
        QCOMPARE(cubit().items()->count(), 0);

        cubit().openCollection(5);
        QTRY_COMPARE(cubit().items()->count(), 1);
        QCOMPARE(cubit().state().itemsRequestStatus.data()->first().id, QStringLiteral("2"));
    }

    // ---- changes -------------------------------------------------------

    void addItemPublishesLoadingThenSuccess() {
        remote().fill(2);
        settle(cubit().initTask());
        ItemModel added;
        added.url = QStringLiteral("https://example.com/new");
        added.title = QStringLiteral("New");
        added.isPinned = true;
        settle(cubit().addItemTask(added));
        QCOMPARE(m_postStatuses, (QList<UiStatus>{UiStatus::loading, UiStatus::success}));
        // Pinned first.
        QCOMPARE(cubit().state().itemsRequestStatus.data()->first().title, QStringLiteral("New"));
    }

    void failedChangeWritesNothing() {
        remote().failChanges = true;
        ItemModel added;
        added.title = QStringLiteral("New");
        settle(cubit().addItemTask(added));
        QCOMPARE(m_postStatuses, (QList<UiStatus>{UiStatus::loading, UiStatus::error}));
        QVERIFY(localItems().isEmpty());
        cubit().resetPostStatus();
        QCOMPARE(cubit().postItemStatus(), UiStatus::initial);
    }

    void addItemFromUrlPublishesLoadingOnce() {
        settle(cubit().addItemFromUrlTask(std::nullopt, QStringLiteral("https://example.com/a")));
        QCOMPARE(m_postStatuses, (QList<UiStatus>{UiStatus::loading, UiStatus::success}));
        QCOMPARE(localItems().first().title, QStringLiteral("Extracted"));
    }

    void updateWithoutIdDoesNothing() {
        settle(cubit().updateItemTask(ItemModel{}));
        QVERIFY(m_postStatuses.isEmpty());
        QVERIFY(remote().updates.isEmpty());
    }

    void updateSendsWhatTheFormShows() {
        remote().fill(1);
        remote().rows[0].thumbnailUrl = QStringLiteral("user/2030-01-02/1-000001.png");
        settle(cubit().initTask());
        ItemModel edited = remote().rows[0];
        edited.url = QStringLiteral("https://example.com/moved");
        edited.platform = QStringLiteral("Example");
        edited.relatedLinks = QStringList{QStringLiteral("https://example.com/more")};
        edited.color.reset(); // the colour was taken away
        edited.thumbnailUrl.reset();
        settle(cubit().updateItemTask(edited, QStringLiteral("user/2030-01-02/1-000001.png")));

        QCOMPARE(remote().updates.size(), 1);
        const auto& [pinned, changes] = remote().updates.first();
        const QJsonObject body = ItemRemoteDataSource::updateBody(pinned, changes);
        QCOMPARE(body.value(QStringLiteral("url")).toString(),
                 QStringLiteral("https://example.com/moved"));
        QCOMPARE(body.value(QStringLiteral("platform")).toString(), QStringLiteral("Example"));
        QCOMPARE(body.value(QStringLiteral("relatedLinks")).toArray().size(), 1);
        QVERIFY(clears(body, "color"));
        QVERIFY(clears(body, "thumbnail_url"));
        QVERIFY(clears(body, "parent_id"));
        QCOMPARE(localItems().first().url, QStringLiteral("https://example.com/moved"));
        QCOMPARE(localItems().first().thumbnailUrl, std::nullopt);
    }

    void editSendsEmptiedFieldsAsCleared() {
        remote().fill(1);
        remote().rows[0].description = QStringLiteral("Old text");
        remote().rows[0].tags = QStringList{QStringLiteral("old")};
        settle(cubit().initTask());
        ItemModel edited = localItems().first();
        edited.description.reset();
        edited.tags.reset();
        edited.relatedLinks.reset();
        settle(cubit().updateItemTask(edited));
        const auto& [pinned, changes] = remote().updates.first();
        const QJsonObject body = ItemRemoteDataSource::updateBody(pinned, changes);
        QVERIFY(clears(body, "description"));
        QCOMPARE(body.value(QStringLiteral("tags")), QJsonValue(QJsonArray()));
        QCOMPARE(body.value(QStringLiteral("relatedLinks")), QJsonValue(QJsonArray()));
        QCOMPARE(localItems().first().description, std::nullopt);
        QCOMPARE(cubit().postItemStatus(), UiStatus::success);
    }

    // The edit form hears of its own save: a stale one is refused, the
    // fields then show the current version, and saving again succeeds.
    void staleEditIsRefusedAndTheFormShowsTheCurrentVersion() {
        remote().fill(1);
        settle(cubit().initTask());
        ItemFormBackend form;
        form.setItems(&cubit());
        form.setItemId(QStringLiteral("1"));
        form.load(); // the form opens on version "v1"
        QSignalSpy saved(&form, &ItemFormBackend::saved);
        QSignalSpy failed(&form, &ItemFormBackend::saveFailed);
        QSignalSpy changedElsewhere(&form, &ItemFormBackend::changedElsewhere);
        QSignalSpy conflicts(&cubit(), &ItemsCubit::editConflict);
        // Another device saves in between.
        remote().rows[0].title = QStringLiteral("Renamed elsewhere");
        remote().rows[0].updatedAtExact = QStringLiteral("v7");

        form.setProperty("title", QStringLiteral("My stale title"));
        settle(form.saveTask());
        QCOMPARE(changedElsewhere.size(), 1);
        QCOMPARE(changedElsewhere.first().at(0).toString(),
                 QStringLiteral("item_changed_elsewhere"));
        QCOMPARE(conflicts.size(), 1);
        QCOMPARE(conflicts.first().at(0).toString(), QStringLiteral("1"));
        QCOMPARE(saved.size() + failed.size(), 0);
        QCOMPARE(m_postStatuses.last(), UiStatus::error);
        QCOMPARE(remote().rows[0].title, QStringLiteral("Renamed elsewhere"));
        QCOMPARE(localItems().first().title, QStringLiteral("Renamed elsewhere"));
        QCOMPARE(form.property("title").toString(), QStringLiteral("Renamed elsewhere"));
        QCOMPARE(form.item().updatedAtExact, std::optional<QString>(QStringLiteral("v7")));
        QVERIFY(!form.saving());

        form.setProperty("title", QStringLiteral("Decided again"));
        settle(form.saveTask());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(remote().rows[0].title, QStringLiteral("Decided again"));

        // A backend that refuses: the form says so and keeps its fields.
        remote().failChanges = true;
        form.setProperty("title", QStringLiteral("Not saved"));
        settle(form.saveTask());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(form.property("title").toString(), QStringLiteral("Not saved"));
    }

    void togglePinSendsOnlyThePin() {
        remote().fill(1);
        settle(cubit().initTask());
        cubit().togglePinItem(QStringLiteral("1"));
        QTRY_COMPARE(cubit().postItemStatus(), UiStatus::success);
        const auto& [pinned, changes] = remote().updates.first();
        QCOMPARE(ItemRemoteDataSource::updateBody(pinned, changes),
                 (QJsonObject{{QStringLiteral("is_pinned"), true}}));
        QVERIFY(localItems().first().isPinned);
    }

    void deletesRemoveLocalRows() {
        remote().fill(4);
        remote().rows[3].thumbnailUrl = QStringLiteral("u/d/4.png");
        settle(cubit().initTask());
        cubit().deleteItem(QStringLiteral("4"));
        QTRY_COMPARE(cubit().items()->count(), 3);
        // The single delete passes the shown item's thumbnail.
        QCOMPARE(remote().deletes.first().second, QStringLiteral("u/d/4.png"));

        settle(cubit().bulkDeleteItemsTask({QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(remote().bulkDeletes.size(), 1);
        QCOMPARE(cubit().items()->count(), 1);
        QCOMPARE(cubit().postItemStatus(), UiStatus::success);
    }

    void bulkMoveWritesTheMovedRows() {
        remote().fill(3);
        settle(cubit().initTask());
        CollectionModel folder;
        folder.id = 9;
        settle(
            cubit().bulkUpdateCollectionTask({QStringLiteral("1"), QStringLiteral("3")}, folder));
        ItemsFilterModel inFolder;
        inFolder.itemCategory = ItemCategory::None;
        inFolder.parentId = 9;
        QCOMPARE(settle(m_flow->local->getItems(inFolder)).size(), 2);
        QCOMPARE(cubit().postItemStatus(), UiStatus::success);
    }

    void resetStopsARunningFullSync() {
        remote().fill(40);
        remote().pages.close();
        auto running = cubit().runInitialSync();
        cubit().reset();
        remote().pages.open();
        QVERIFY(!settle(std::move(running)));
        QVERIFY(localItems().isEmpty());
        QCOMPARE(cubit().state(), ItemsState{});
        QVERIFY(!savedSyncText());
    }
};

QTEST_GUILESS_MAIN(TestItemsCubit)
#include "tst_items_cubit.moc"
