// The items state holder, its repository and the delta sync over a real
// SQLite file, with the backend replaced by an in-memory double.

#include "core/di/service_registry.h"
#include "core/helpers/json_read.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/files_service/data/waiting_uploads.h"
#include "items/fake_item_remote.h"
#include "modules/items/data/items_outbox.h"
#include "modules/items/logic/item_form_backend.h"
#include "support/items_flow.h"
#include "support/temp_storage.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace brinka;
using namespace brinka::testing;

namespace {

// A last sync a day before the fake backend's clock.
const QString kEarlierSync = QStringLiteral("2030-01-01T00:00:00.000Z");

// The update body clears the column: the key is sent, as null.
bool clears(const QJsonObject& body, const char* column) {
    const QString key = QString::fromLatin1(column);
    // A key that is absent reads as undefined, which is not null, so leaving a column out does not
    // count as clearing it; neither does an empty string.
    return body.contains(key) && body.value(key).isNull();
}

// One announcement of the list as a test sees it. A count of -1 means the status came without a
// list, which differs from 0, an empty list.
struct Published {
    UiStatus status;
    qsizetype count;
    bool operator==(const Published&) const = default;
};

} // namespace

class TestItemsCubit : public QObject {
    Q_OBJECT

private:
    // The flow uses the database and is declared after the stores, so it is also destroyed before
    // them if cleanup() has not already done it.
    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<TempDatabase> m_storage;
    std::unique_ptr<ItemsFlow<FakeItemRemote>> m_flow;
    // Filled by the connections made in init(), in the order of the signals, so tests can compare
    // whole sequences and not just the last status.
    QList<Published> m_published;
    QList<UiStatus> m_postStatuses;

    // Valid between init() and cleanup() only, as m_flow is empty outside them.
    FakeItemRemote& remote() { return *m_flow->remote; }
    ItemsCubit& cubit() { return *m_flow->cubit; }
    QList<ItemModel> localItems() { return m_flow->localItems(); }
    // Keeps "no time saved" apart from any saved text: a missing key gives an invalid QVariant and
    // so nullopt.
    std::optional<QString> savedSyncText() {
        const QVariant value = CacheHelper::getData(prefs::itemsLastSyncedAt);
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }

private slots:
    void init() {
        m_prefs = std::make_unique<TempPreferences>();
        m_storage = std::make_unique<TempDatabase>();
        m_flow = std::make_unique<ItemsFlow<FakeItemRemote>>(std::make_shared<FakeItemRemote>(),
                                                             m_storage->database(),
                                                             std::make_shared<FakeExtraction>());
        m_published.clear();
        m_postStatuses.clear();
        connect(&cubit(), &ItemsCubit::itemsRequestStatusChanged, this, [this] {
            const auto& status = cubit().state().itemsRequestStatus;
            m_published.append({status.status(), status.data() ? status.data()->size() : -1});
        });
        connect(&cubit(), &ItemsCubit::postItemStatusChanged, this,
                [this] { m_postStatuses.append(cubit().postItemStatus()); });
    }

    void cleanup() {
        // Deltas that a load left running in the background (each load with
        // a last-sync time starts one) end before the stores go.
        remote().pages.open();
        m_flow->finish();
        m_flow.reset();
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
        // Then the list grows with the pages stored: the list's reads have
        // their own connection, so a read may already see the page stored
        // after the one that asked for it (30 and 60 may be one step).
        QVERIFY(m_published.size() >= 2);
        QCOMPARE(m_published.first(), (Published{UiStatus::loading, -1}));
        QCOMPARE(m_published.last(), (Published{UiStatus::success, 65}));
        for (qsizetype i = 1; i < m_published.size(); ++i) {
            QCOMPARE(m_published[i].status, UiStatus::success);
            QVERIFY(QList<qsizetype>({30, 60, 65}).contains(m_published[i].count));
            if (i > 1)
                QVERIFY(m_published[i].count > m_published[i - 1].count);
        }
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
        // Exactly one page. The sync must see that it is done without asking for an empty second
        // page, so a single request is recorded.
        remote().fill(30);
        QVERIFY(settle(cubit().runInitialSync()));
        QCOMPARE(remote().pageAfter, QStringList{""});
        QCOMPARE(cubit().items()->count(), 30);
        QVERIFY(savedSyncText());
    }

    void failureOnSecondPageKeepsTheFirst() {
        // The first page brings rows 45 to 16, and the request after "16" is the one scripted to
        // fail.
        remote().fill(45);
        remote().failPageAfter = QStringLiteral("16");
        QVERIFY(!settle(cubit().runInitialSync()));
        QCOMPARE(cubit().itemsStatus(), UiStatus::error);
        QCOMPARE(
            cubit().itemsErrorMessage(),
            QStringLiteral("Network connection issue. Please check your internet connection."));
        QCOMPARE(localItems().size(), 30);
        // A time saved now would mark the copy as complete while rows 15 to 1 are still not on the
        // device.
        QVERIFY(!savedSyncText());

        // The next start shows the stored page and goes on after it.
        remote().failPageAfter.reset();
        // Emptied so that the record below holds the second run alone: one request after "16", and
        // none from the top.
        remote().pageAfter.clear();
        settle(cubit().initTask());
        QCOMPARE(remote().pageAfter, QStringList{"16"});
        QCOMPARE(cubit().items()->count(), 45);
        QVERIFY(savedSyncText());
        // The remembered position is dropped at the end; a finished sync has nothing to resume.
        QVERIFY(!m_flow->repository->fullSyncProgress());
    }

    void aNewerFullSyncStopsTheOlder() {
        remote().fill(40);
        // The closed gate keeps the first page from being answered, so the second sync is sure to
        // start while the first is still waiting.
        remote().pages.close();
        auto older = cubit().runInitialSync();
        QCOMPARE(remote().pageAfter, QStringList{""});
        // The retry starts over while the first page is still under way.
        auto newer = cubit().refreshTask();
        remote().pages.open();
        // The older task ends as not successful although its page did arrive: being overtaken
        // counts as not having finished.
        QVERIFY(!settle(std::move(older)));
        // Of the three requests below, the first "" is the older run's. The second "" and the "11"
        // are the newer one's, whose first page covers rows 40 to 11.
        settle(std::move(newer));
        // The older run asked for nothing after its first page.
        QCOMPARE(remote().pageAfter, (QStringList{"", "", "11"}));
        QCOMPARE(cubit().items()->count(), 40);
        QVERIFY(savedSyncText());
    }

    void aListOnScreenStaysDuringAFullSync() {
        // Written straight into the local store, past the cubit, as if left by an earlier run of
        // the app.
        settle(m_flow->local->upsertItems({FakeItemRemote::row(900, 1)}));
        settle(cubit().initTask()); // empty backend: the list is what the device had
        // The stored row is announced before the backend is asked, and no loading state without a
        // list may follow, or the list would vanish from the screen during the sync.
        QCOMPARE(m_published.first(), (Published{UiStatus::success, 1}));
        QVERIFY(!m_published.contains(Published{UiStatus::loading, -1}));
    }

    // An empty list is known to be empty only once the mirror was read:
    // before that the views show no "Nothing saved yet"; another account
    // starts unread again.
    void anEmptyListCountsOnlyOnceTheMirrorWasRead() {
        QVERIFY(!cubit().listRead());
        settle(cubit().initTask());
        QVERIFY(cubit().listRead());
        QCOMPARE(cubit().itemsStatus(), UiStatus::initial);
        cubit().reset();
        QVERIFY(!cubit().listRead());
    }

    // ---- delta sync ----------------------------------------------------

    void deltaUpsertsLiveRowsAndRemovesDeletedOnes() {
        // A saved time is what lets a delta run at all; without it the sync sends nothing.
        CacheHelper::saveData(prefs::itemsLastSyncedAt, kEarlierSync);
        settle(
            m_flow->local->upsertItems({FakeItemRemote::row(1, 10), FakeItemRemote::row(2, 20)}));
        auto edited = FakeItemRemote::row(1, 10, QStringLiteral("Edited elsewhere"));
        auto gone = FakeItemRemote::row(2, 20);
        // A deletion arrives as an ordinary row with its deletion time set, not as a missing row.
        gone.deletedAt = remote().serverNow;
        auto noId = FakeItemRemote::row(3, 30);
        noId.id.reset();
        // With rows 1 and 2 stored, row 1 is rewritten, row 2 goes, row 4 is added, and the row
        // without an id is skipped because nothing could address it. Two rows are left.
        remote().delta = {edited, gone, FakeItemRemote::row(4, 40), noId};

        settle(cubit().syncInBackgroundTask());
        // The saved text is read back as UTC; taken as local time, it would shift the span the
        // delta covers.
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
        // This call and the next arrive while the first delta is running. They share one further
        // run, so three triggers make two requests.
        auto second = cubit().syncInBackgroundTask();
        auto third = cubit().syncInBackgroundTask();
        // Settled in another order than started, so a waiting trigger has to end without the test
        // first collecting the running one.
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
        // Called on the sync itself rather than through the cubit, to see the error text in its
        // result.
        const auto result = settle(m_flow->sync->delta());
        QVERIFY(!result);
        QCOMPARE(result.error, QStringLiteral("Request timed out. Please try again."));
        QVERIFY(localItems().isEmpty());
        // The time must stay where it was. Moved on, it would make the next delta skip the changes
        // this one failed to bring.
        QCOMPARE(savedSyncText(), kEarlierSync);
    }

    void noLastSyncTimeMeansNoDelta() {
        // Having nothing to do counts as success, although no request was sent.
        QVERIFY(settle(m_flow->sync->delta()));
        QVERIFY(remote().deltaSince.isEmpty());
        // Text that is no date is treated like no time at all, so it cannot reach the backend as a
        // start.
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("not a date"));
        QVERIFY(!m_flow->sync->lastSyncedAt());
        QVERIFY(settle(m_flow->sync->delta()));
        QVERIFY(remote().deltaSince.isEmpty());
    }

    void deltaOfADiscardedAccountWritesNothing() {
        CacheHelper::saveData(prefs::itemsLastSyncedAt, kEarlierSync);
        remote().delta = {FakeItemRemote::row(1, 10)};
        // The task is kept unsettled, so the reset below falls between its start and its end.
        auto running = m_flow->sync->delta();
        cubit().reset(); // the mirror was emptied for another account
        // The answer belongs to the account that was left. It has to be dropped, or row 1 would
        // show up in the next account's list.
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
        // A filter reads the mirror only: no delta is asked for (the sync
        // scheduler says when). The start's own delta ends first.
        QTRY_COMPARE(remote().deltaSince.size(), 2);
        QTest::qWait(50);
        const auto deltasAsked = remote().deltaSince.size();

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
        QTRY_COMPARE(cubit().items()->count(), 3);
        QTest::qWait(50);
        QCOMPARE(remote().deltaSince.size(), deltasAsked);
    }

    void aPageOpenedStraightOnACollectionShowsItsItems() {
        // A deep link starts on the collection's page: no home page ever
        // asked the list to load.
        remote().fill(3);
        CollectionModel folder;
        folder.id = 5;
        remote().rows[1].collection = folder;
        QVERIFY(settle(cubit().runInitialSync()));
        // Leaves the cubit without a list, as on a fresh start that goes straight to the
        // collection's page.
        cubit().reset();
        QCOMPARE(cubit().items()->count(), 0);

        cubit().openCollection(5);
        // openCollection returns no task to settle, so the test polls until the load it started
        // has filled the list.
        QTRY_COMPARE(cubit().items()->count(), 1);
        QCOMPARE(cubit().state().itemsRequestStatus.data()->first().id, QStringLiteral("2"));
    }

    // ---- changes -------------------------------------------------------

    // A new item shows at once under the device's id, then carries the
    // backend's once sent; the insert names it by the same id.
    void addShowsAtOnceThenTakesTheBackendsId() {
        remote().fill(2);
        settle(cubit().initTask());
        ItemModel added;
        added.url = QStringLiteral("https://example.com/new");
        added.title = QStringLiteral("New");
        added.isPinned = true;
        // Keeps the insert from getting through, so the row can be seen under the device's own id
        // first.
        remote().unreachable = true;
        settle(cubit().addItemTask(added));
        QCOMPARE(m_postStatuses, (QList<UiStatus>{UiStatus::loading, UiStatus::success}));
        // Pinned first, marked as waiting.
        const ItemModel shown = cubit().state().itemsRequestStatus.data()->first();
        QCOMPARE(shown.title, QStringLiteral("New"));
        // The waiting mark may reach the shown list after the task has ended, hence the polling.
        QTRY_VERIFY(cubit().state().itemsRequestStatus.data()->first().waiting);
        // Copied now, because the row takes the backend's id once it is sent.
        const QString deviceId = *shown.id;
        QVERIFY(!QUuid::fromString(deviceId).isNull());

        remote().unreachable = false;
        m_flow->sendWaiting();
        // The device's id goes out as client_id and no id is sent: the backend gives its own, and
        // client_id ties the two together.
        QCOMPARE(remote().inserts.last().value(QStringLiteral("client_id")).toString(), deviceId);
        QVERIFY(!remote().inserts.last().contains(QStringLiteral("id")));
        const QString backendId = *remote().rows.last().id;
        QTRY_COMPARE(cubit().state().itemsRequestStatus.data()->first().id, backendId);
        QVERIFY(!cubit().state().itemsRequestStatus.data()->first().waiting);
        // Two filled rows and the new one. A count of four would mean that the backend's row was
        // added beside the device's instead of replacing it.
        QCOMPARE(localItems().size(), 3);
        QCOMPARE(m_flow->repository->outbox().waiting(), 0);
    }

    // Unreachable: the change waits and is tried again later. Refused: it
    // stays with the backend's error, is not sent again, and its discard
    // takes the row away.
    void aRefusedChangeWaitsForTheUserAndAnUnreachableOneForTheBackend() {
        ItemModel added;
        added.title = QStringLiteral("New");
        remote().unreachable = true;
        Outbox& outbox = m_flow->repository->outbox();
        QSignalSpy holding(&outbox, &Outbox::holdingChanged);
        QVERIFY(!outbox.holding());
        QCOMPARE(cubit().savedMessageKey(), QStringLiteral("item_saved"));
        settle(cubit().addItemTask(added));
        m_flow->sendWaiting();
        QCOMPARE(outbox.waiting(), 1);
        QVERIFY(outbox.refused().isEmpty());
        QVERIFY(outbox.retryScheduled());
        // What is saved now stays on the device: the save says so.
        QVERIFY(outbox.holding());
        QCOMPARE(holding.count(), 1);
        QCOMPARE(cubit().savedMessageKey(), QStringLiteral("item_saved_offline"));
        QVERIFY(outbox.entries().first().attempts >= 1);
        QCOMPARE(outbox.entries().first().lastError, FakeItemRemote::unreachableFailure().message);

        remote().unreachable = false;
        remote().failChanges = true;
        m_flow->sendWaiting();
        QCOMPARE(outbox.refused().size(), 1);
        // A refusal is an answer: the backend is there.
        QVERIFY(!outbox.holding());
        QCOMPARE(holding.count(), 2);
        // No connection at all holds every change too.
        outbox.setOnline(false);
        QVERIFY(outbox.holding());
        outbox.setOnline(true);
        QVERIFY(!outbox.holding());
        QVariantMap refused = outbox.refused().first().toMap();
        QCOMPARE(refused.value(QStringLiteral("error")).toString(),
                 QStringLiteral("Database error: scripted"));
        QCOMPARE(refused.value(QStringLiteral("label")).toString(), QStringLiteral("New"));
        const qsizetype tries = remote().inserts.size();
        m_flow->sendWaiting();
        QCOMPARE(remote().inserts.size(), tries);
        QCOMPARE(localItems().size(), 1);
        // Sent again only when the user asks.
        settle(outbox.retryRefusedTask());
        QCOMPARE(remote().inserts.size(), tries + 1);
        QCOMPARE(outbox.refused().size(), 1);
        refused = outbox.refused().first().toMap();

        settle(outbox.discardTask(refused.value(QStringLiteral("seq")).toLongLong()));
        QCOMPARE(outbox.waiting(), 0);
        QVERIFY(localItems().isEmpty());
        QVERIFY(remote().rows.isEmpty());
    }

    // A refused add discarded takes its image with it: the copy waiting on
    // the device, and the file an earlier try already stored.
    void aDiscardedAddReleasesItsImage() {
        QTemporaryDir data;
        // Points the app's data folder at the temporary one, so the kept copy lands there; the
        // variable is unset at the end for the tests that follow.
        qputenv("BRINKA_DATA_DIR", data.path().toUtf8());
        const QString picked = data.filePath(QStringLiteral("picked.png"));
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();
        ItemModel added;
        added.title = QStringLiteral("Pictured");
        // keep() gives a reference that travels in thumbnailUrl like a stored address until the
        // upload; pathOf() leads from it back to the file on the device.
        added.thumbnailUrl = waiting_uploads::keep(picked);
        const QString copy = waiting_uploads::pathOf(*added.thumbnailUrl);
        QVERIFY(QFile::exists(copy));
        remote().failChanges = true;
        settle(cubit().addItemTask(added));
        m_flow->sendWaiting();
        Outbox& outbox = m_flow->repository->outbox();
        QCOMPARE(outbox.refused().size(), 1);
        // The image is stored before the insert is refused, so the backend now holds a file that
        // belongs to no item.
        QCOMPARE(remote().storedImages.size(), 1);

        settle(outbox.discardTask(outbox.refused().first().toMap().value("seq").toLongLong()));
        // The discard has two things to release: the stored file on the backend and the copy on
        // the device.
        QCOMPARE(remote().removedFiles, QStringList{QStringLiteral("user/stored-1.png")});
        QVERIFY(!QFile::exists(copy));
        QVERIFY(localItems().isEmpty());
        qunsetenv("BRINKA_DATA_DIR");
    }

    void addItemFromUrlPublishesLoadingOnce() {
        // Extracting the page's details and adding the item are two steps, yet the user sees one
        // loading and one success. The title comes from the extraction double registered in
        // init().
        settle(cubit().addItemFromUrlTask(std::nullopt, QStringLiteral("https://example.com/a")));
        QCOMPARE(m_postStatuses, (QList<UiStatus>{UiStatus::loading, UiStatus::success}));
        QCOMPARE(localItems().first().title, QStringLiteral("Extracted"));
    }

    void updateWithoutIdDoesNothing() {
        // Without an id there is no row to address, so the call ends before any status is
        // published.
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
        // The second argument names the file the form let go. The edited item no longer has it, so
        // it must be passed along to be deleted later.
        settle(cubit().updateItemTask(edited, QStringLiteral("user/2030-01-02/1-000001.png")));
        // The device shows the edit before anything is sent; the same check after sending makes
        // sure that the backend's answer does not put the old address back.
        QCOMPARE(localItems().first().url, QStringLiteral("https://example.com/moved"));
        m_flow->sendWaiting();

        QCOMPARE(remote().patches.size(), 1);
        const QJsonObject body = remote().patches.first().second;
        QCOMPARE(body.value(QStringLiteral("url")).toString(),
                 QStringLiteral("https://example.com/moved"));
        QCOMPARE(body.value(QStringLiteral("platform")).toString(), QStringLiteral("Example"));
        QCOMPARE(body.value(QStringLiteral("relatedLinks")).toArray().size(), 1);
        QVERIFY(clears(body, "color"));
        QVERIFY(clears(body, "thumbnail_url"));
        // An item in no collection sends parent_id as null. A whole edit names its empty fields
        // too, unlike the pin change below.
        QVERIFY(clears(body, "parent_id"));
        QCOMPARE(localItems().first().url, QStringLiteral("https://example.com/moved"));
        QCOMPARE(localItems().first().thumbnailUrl, std::nullopt);
        // The file the form let go goes once the backend took the edit.
        QCOMPARE(remote().removedFiles,
                 QStringList{QStringLiteral("user/2030-01-02/1-000001.png")});
    }

    void editSendsEmptiedFieldsAsCleared() {
        remote().fill(1);
        remote().rows[0].description = QStringLiteral("Old text");
        remote().rows[0].tags = QStringList{QStringLiteral("old")};
        settle(cubit().initTask());
        // Starts from the local row, so the fields not reset here keep their stored values.
        ItemModel edited = localItems().first();
        edited.description.reset();
        edited.tags.reset();
        edited.relatedLinks.reset();
        settle(cubit().updateItemTask(edited));
        m_flow->sendWaiting();
        const QJsonObject body = remote().patches.first().second;
        QVERIFY(clears(body, "description"));
        // Lists are cleared with an empty array, text columns with null.
        QCOMPARE(body.value(QStringLiteral("tags")), QJsonValue(QJsonArray()));
        QCOMPARE(body.value(QStringLiteral("relatedLinks")), QJsonValue(QJsonArray()));
        QCOMPARE(localItems().first().description, std::nullopt);
        QCOMPARE(cubit().postItemStatus(), UiStatus::success);
    }

    // An edit based on a version another device changed since keeps both:
    // the other device's fields stay, this one's are written over them.
    void anEditOfAStaleVersionKeepsTheOtherDevicesFields() {
        remote().fill(1);
        settle(cubit().initTask());
        ItemFormBackend form;
        form.setItems(&cubit());
        form.setItemId(QStringLiteral("1"));
        // Loading also fixes the version that the later edit is based on.
        form.load(); // the form opens on version 1
        QSignalSpy saved(&form, &ItemFormBackend::saved);
        // Another device renames it in between.
        remote().rows[0].title = QStringLiteral("Renamed elsewhere");
        // The version text has to change along with the title, as that is how the backend's row
        // differs from the one the form opened.
        remote().rows[0].updatedAtExact = FakeItemRemote::versionText(7);

        form.setProperty("description", QStringLiteral("Mine"));
        settle(form.saveTask());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(localItems().first().description, QStringLiteral("Mine"));
        m_flow->sendWaiting();
        QCOMPARE(remote().rows[0].title, QStringLiteral("Renamed elsewhere"));
        QCOMPARE(remote().rows[0].description, QStringLiteral("Mine"));
        QCOMPARE(localItems().first().title, QStringLiteral("Renamed elsewhere"));
        // The title changed there and the description here. No field was changed on both sides, so
        // nothing is noted as a conflict.
        QVERIFY(settle(m_flow->local->conflictedIds()).isEmpty());
    }

    // The rule of an edit sent over another device's change, field by field.
    void editMergeRule_data() {
        // A field is compared three ways. Changed on one side, it takes that side's value; changed
        // on both to different values, the newer side wins and the clash is noted. Nothing is
        // written when the backend's value already is the result.
        QTest::addColumn<QJsonValue>("base");
        QTest::addColumn<QJsonValue>("mine");
        QTest::addColumn<QJsonValue>("theirs");
        QTest::addColumn<bool>("mineNewer");
        QTest::addColumn<QJsonValue>("written"); // undefined: not written
        QTest::addColumn<bool>("noted");
        // Looking up a missing key in a QJsonObject gives undefined, so this value in the written
        // column checks that the field was left out.
        const QJsonValue none(QJsonValue::Undefined);
        const QJsonValue a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
        QTest::newRow("changed here only") << a << b << a << false << b << false;
        QTest::newRow("changed there only") << a << a << c << true << none << false;
        QTest::newRow("both to the same") << a << b << b << false << none << false;
        QTest::newRow("both, mine newer") << a << b << c << true << b << true;
        QTest::newRow("both, theirs newer") << a << b << c << false << none << true;
        // An empty string and null count as the same emptiness, so this is no clash and needs no
        // write.
        QTest::newRow("emptied here, null there")
            << a << QJsonValue(QString()) << QJsonValue(QJsonValue::Null) << false << none << false;
        QTest::newRow("tags cleared here")
            << QJsonValue(QJsonArray{QStringLiteral("x")}) << QJsonValue(QJsonArray())
            << QJsonValue(QJsonArray{QStringLiteral("x")}) << false << QJsonValue(QJsonArray())
            << false;
        // From no collection, this device moved the item to 4 and the other to 9. Mine is newer,
        // so 4 is written and the clash is noted.
        QTest::newRow("moved both ways") << QJsonValue(QJsonValue::Null) << QJsonValue(4)
                                         << QJsonValue(9.0) << true << QJsonValue(4) << true;
    }

    void editMergeRule() {
        QFETCH(QJsonValue, base);
        QFETCH(QJsonValue, mine);
        QFETCH(QJsonValue, theirs);
        QFETCH(bool, mineNewer);
        QFETCH(QJsonValue, written);
        QFETCH(bool, noted);
        const QString field = QStringLiteral("f");
        QJsonObject mineRow, baseRow, theirRow;
        mineRow.insert(field, mine);
        baseRow.insert(field, base);
        theirRow.insert(field, theirs);
        // The merge works on plain JSON rows without an outbox object, so the rule needs neither
        // database nor backend here.
        const EditMerge merged =
            ItemsOutbox::merge(QStringLiteral("1"), mineRow, baseRow, theirRow, mineNewer);
        QCOMPARE(merged.apply.value(field), written);
        QCOMPARE(merged.conflicts.size(), noted ? 1 : 0);
        // Both values are kept in the note, so the one that lost is still known.
        if (noted) {
            QCOMPARE(merged.conflicts.first().mine, mine);
            QCOMPARE(merged.conflicts.first().theirs, theirs);
        }
    }

    void togglePinSendsOnlyThePin() {
        remote().fill(1);
        settle(cubit().initTask());
        cubit().togglePinItem(QStringLiteral("1"));
        QTRY_COMPARE(cubit().postItemStatus(), UiStatus::success);
        QVERIFY(localItems().first().isPinned);
        m_flow->sendWaiting();
        // The pin and when it was made, nothing else.
        QJsonObject sent = remote().patches.first().second;
        QVERIFY(sent.take(QStringLiteral("edited_at")).isString());
        QCOMPARE(sent, (QJsonObject{{QStringLiteral("is_pinned"), true}}));
        QVERIFY(remote().rows[0].isPinned);
    }

    void deletesRemoveLocalRows() {
        remote().fill(4);
        remote().rows[3].thumbnailUrl = QStringLiteral("u/d/4.png");
        settle(cubit().initTask());
        cubit().deleteItem(QStringLiteral("4"));
        QTRY_COMPARE(cubit().items()->count(), 3);
        m_flow->sendWaiting();
        // The single delete passes the shown item's thumbnail.
        QCOMPARE(remote().deletes.first().second, QStringLiteral("u/d/4.png"));

        // Both ids go to the backend in one call, not as two single deletes. Of four rows, 4 went
        // before and 1 and 2 go now, which leaves row 3.
        settle(cubit().bulkDeleteItemsTask({QStringLiteral("1"), QStringLiteral("2")}));
        m_flow->sendWaiting();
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
        // The category is set to None so that the collection alone decides which rows are read.
        ItemsFilterModel inFolder;
        inFolder.itemCategory = ItemCategory::None;
        inFolder.parentId = 9;
        // The move is in the local rows before it is sent; the backend's rows are checked after
        // sending, with row 2 left where it was.
        QCOMPARE(settle(m_flow->local->getItems(inFolder)).size(), 2);
        QCOMPARE(cubit().postItemStatus(), UiStatus::success);
        m_flow->sendWaiting();
        QCOMPARE(remote().rows[0].collection->id, 9);
        QVERIFY(!remote().rows[1].collection);
    }

    // A change of many rows counts for each of them: a sync while it waits
    // leaves them as the device shows them, and once it is refused, later
    // changes of its rows wait behind it while other rows' go on.
    void aChangeOfManyRowsKeepsAndHoldsEachOfItsRows() {
        remote().fill(3);
        settle(cubit().initTask());
        // Reads the current local row, since the pin toggles below take a whole item. The id must
        // exist, as the result is dereferenced unchecked.
        const auto byId = [this](const QString& id) { return *settle(m_flow->local->getItem(id)); };
        CollectionModel folder;
        folder.id = 9;
        remote().unreachable = true;
        settle(
            cubit().bulkUpdateCollectionTask({QStringLiteral("1"), QStringLiteral("2")}, folder));
        // The backend still has both rows outside the folder. Writing its version over them would
        // undo a move that has yet to be sent.
        settle(cubit().refreshTask());
        QCOMPARE(byId(QStringLiteral("1")).collection->id, 9);
        QCOMPARE(byId(QStringLiteral("2")).collection->id, 9);

        remote().unreachable = false;
        remote().failChanges = true;
        m_flow->sendWaiting();
        Outbox& outbox = m_flow->repository->outbox();
        QCOMPARE(outbox.refused().size(), 1);
        remote().failChanges = false;
        // Emptied so that the count below covers the pin changes alone.
        remote().patches.clear();
        settle(cubit().togglePinItemTask(byId(QStringLiteral("2"))));
        settle(cubit().togglePinItemTask(byId(QStringLiteral("3"))));
        m_flow->sendWaiting();
        // Row 3 has nothing ahead of it and is sent. The pin of row 2 is held behind the refused
        // move, as the two must reach the backend in order.
        QCOMPARE(remote().patches.size(), 1);
        QCOMPARE(remote().patches.first().first, QStringLiteral("3"));
        // The refused move and the held pin both count as waiting.
        QCOMPARE(outbox.waiting(), 2);

        // Sent again on request, the move goes first, then the pin.
        settle(outbox.retryRefusedTask());
        m_flow->sendWaiting();
        QCOMPARE(outbox.waiting(), 0);
        // The pin of row 3 from before and now that of row 2; the move is not recorded among the
        // patches.
        QCOMPARE(remote().patches.size(), 2);
        QCOMPARE(remote().patches.last().first, QStringLiteral("2"));
        QCOMPARE(remote().rows[1].collection->id, 9);
        QVERIFY(remote().rows[1].isPinned);
    }

    void resetStopsARunningFullSync() {
        remote().fill(40);
        // With the first page held back, the reset is sure to hit a running sync.
        remote().pages.close();
        auto running = cubit().runInitialSync();
        cubit().reset();
        // The page is answered after the reset, and its rows must be dropped: nothing is stored,
        // the state stays at its start value and no sync time is saved.
        remote().pages.open();
        QVERIFY(!settle(std::move(running)));
        QVERIFY(localItems().isEmpty());
        QCOMPARE(cubit().state(), ItemsState{});
        QVERIFY(!savedSyncText());
    }
};

QTEST_GUILESS_MAIN(TestItemsCubit)
#include "tst_items_cubit.moc"
