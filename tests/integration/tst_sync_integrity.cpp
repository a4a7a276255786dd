// Two devices of one account against the local backend, which caps every
// answer at 1,000 rows like a hosted project: no change is lost or hidden
// by a refresh under way, by a capped answer, by rows that move while a
// sync pages, by a stale form, by an app that stays open, by a killed
// process or by an account switch.

#include "core/database/app_database.h"
#include "core/helpers/json_read.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/local_mirror_guard.h"
#include "core/services/sync/sync_scheduler.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/data/collections_table.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/data/items_table.h"
#include "modules/items/logic/item_form_backend.h"
#include "shell/mirror_schema.h"
#include "support/backend_fixture.h"

#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <functional>

using namespace brinka;
using namespace brinka::testing;

namespace {

// A remote source that runs a step of the test before it hands out the
// second page of a full sync: what another device does while this one pages.
class InterleavingRemote : public ItemRemoteDataSource {
public:
    using ItemRemoteDataSource::ItemRemoteDataSource;
    std::function<QCoro::Task<void>()> beforeSecondPage;

    QCoro::Task<Either<ItemsPage>> getItems(std::optional<PageKey> after) override {
        // A named object: g++ 12 destroys a temporary in an awaited
        // expression twice.
        if (after && beforeSecondPage) {
            const auto step = std::exchange(beforeSecondPage, nullptr);
            co_await step();
        }
        co_return co_await ItemRemoteDataSource::getItems(std::move(after));
    }
};

// Rows inserted straight on the backend in batches (a request body is capped).
void insertMany(ItemsDevice& device, int count) {
    for (int done = 0; done < count; done += 2000)
        device.insertRows(std::min(2000, count - done), QStringLiteral("Bulk %1").arg(done));
}

QSet<QString> idsOf(const QList<ItemModel>& items) {
    QSet<QString> ids;
    for (const auto& item : items)
        ids.insert(*item.id);
    return ids;
}

} // namespace

class TestSyncIntegrity : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;
    std::unique_ptr<TempPreferences> m_prefs;

private slots:
    void initTestCase() { m_env = backendEnv(); }

    void init() { m_prefs = std::make_unique<TempPreferences>(); }

    void cleanup() { clearProfile(); }

    // While the session's tokens are exchanged, every other request waits
    // for the new token: none reaches the backend as anonymous, where
    // row-level security would answer with an empty success.
    void requestsDuringARefreshWaitAndGoOutAsTheUser() {
        QString email;
        auto device = firstDevice(m_env, &email);
        auto collections = std::make_shared<CollectionRemoteDataSource>(device.test.client);
        const auto& database = device.database();
        CollectionCubit collectionCubit(
            std::make_shared<CollectionRepository>(collections, database));
        const auto first = device.insertRows(2);
        QVERIFY(settle(device.cubit->runInitialSync()));
        settle(collections->addCollection(
            CollectionCubit::newCollectionTemplate(QStringLiteral("Kept"), std::nullopt)));
        settle(collectionCubit.getCollectionsTask());
        QCOMPARE(settle(CollectionsTable(*database).getCollections(std::nullopt)).size(), 1);
        // Written elsewhere after the last sync: the delta must bring them.
        auto laptop = secondDevice(m_env, email);
        const auto later = laptop.insertRows(3, QStringLiteral("Later"));

        auto refresh = device.test.client->refreshSession();
        QVERIFY(device.test.client->isRefreshing());
        auto delta = device.sync->delta();
        auto load = collectionCubit.getCollectionsTask();
        auto removal = device.remote->deleteItem(*first.at(0).id, std::nullopt);
        settle(std::move(refresh));
        QVERIFY(settle(std::move(delta)));
        settle(std::move(load));
        QVERIFY(settle(std::move(removal)));

        QVERIFY(idsOf(device.localItems()).contains(idsOf(later)));
        QCOMPARE(settle(CollectionsTable(*database).getCollections(std::nullopt)).size(), 1);
        QVERIFY(!laptop.backendRow(*first.at(0).id).value(QStringLiteral("deleted_at")).isNull());
    }

    // An answer holds at most 1,000 rows; deltas and collection loads page on.
    void everyChangeArrivesPastTheBackendsRowCap() {
        QString email;
        auto phone = firstDevice(m_env, &email);
        QVERIFY(settle(phone.cubit->runInitialSync()));
        auto laptop = secondDevice(m_env, email);
        insertMany(laptop, 2500);
        QJsonArray folders;
        for (int i = 0; i < 1200; ++i)
            folders.append(QJsonObject{{QStringLiteral("user_id"), phone.userId()},
                                       {QStringLiteral("name"), QStringLiteral("F%1").arg(i)}});
        settle(laptop.test.client->from(QStringLiteral("collections")).insert(folders).execute());

        QVERIFY(settle(phone.sync->delta()));
        QCOMPARE(phone.localItems().size(), 2500);

        const auto& database = phone.database();
        CollectionCubit cubit(std::make_shared<CollectionRepository>(
            std::make_shared<CollectionRemoteDataSource>(phone.test.client), database));
        settle(cubit.getCollectionsTask());
        // All of them stay in the mirror: none is pruned as gone elsewhere.
        QCOMPARE(settle(CollectionsTable(*database).getCollections(std::nullopt)).size(), 1200);
        QCOMPARE(cubit.state().getCollections.data()->size(), 1200);
    }

    // Rows changed elsewhere while the full sync pages are neither skipped
    // nor left stale: the pages follow creation, which no edit changes, and
    // the sync ends with a delta from its own start, which brings a row
    // changed after its page was read.
    void rowsChangedDuringAFullSyncArriveWithIt() {
        QString email;
        auto laptop = firstDevice(m_env, &email);
        // One insert: the rows share created_at and the id orders them; the
        // lowest id comes on the second page, the highest on the first.
        const auto rows = laptop.insertRows(1500);
        const QString oldest = *rows.first().id;
        const QString newest = *rows.last().id;

        std::shared_ptr<InterleavingRemote> interleaving;
        const MakeItemRemote makeRemote = [&](std::shared_ptr<SupabaseClient> client,
                                              std::shared_ptr<FilesService> files) {
            interleaving = std::make_shared<InterleavingRemote>(client, files);
            return interleaving;
        };
        auto phone = secondDevice(m_env, email, makeRemote);
        bool changedElsewhere = false;
        interleaving->beforeSecondPage = [&]() -> QCoro::Task<void> {
            QJsonObject pin;
            pin.insert(QStringLiteral("is_pinned"), true);
            QJsonObject rename;
            rename.insert(QStringLiteral("title"), QStringLiteral("Renamed while paging"));
            const auto pinned =
                co_await laptop.remote->patchItem(oldest, std::move(pin), std::nullopt);
            const auto renamed =
                co_await laptop.remote->patchItem(newest, std::move(rename), std::nullopt);
            changedElsewhere = pinned && !pinned->isEmpty() && renamed && !renamed->isEmpty();
        };

        QVERIFY(settle(phone.cubit->runInitialSync()));
        QVERIFY(changedElsewhere);
        QCOMPARE(idsOf(phone.localItems()), idsOf(rows));
        ItemsFilterModel pinnedOnly;
        pinnedOnly.itemCategory = ItemCategory::Pinned;
        const auto pinnedHere = phone.localItems(pinnedOnly);
        QCOMPARE(pinnedHere.size(), 1);
        QCOMPARE(pinnedHere.first().id, oldest);
        const auto renamed = settle(phone.local->getItem(newest));
        QVERIFY(renamed);
        QCOMPARE(renamed->title, QStringLiteral("Renamed while paging"));
    }

    // An edit made offline against a row another device changed meanwhile
    // keeps both: the other device's fields stay, a field only this device
    // changed is written, and for a field both changed the newer edit wins
    // while the note keeps the other value until the user picks one. A
    // field emptied in a form is cleared everywhere.
    void anOfflineEditOverAnotherDevicesChangeKeepsBoth() {
        QString email;
        auto phone = firstDevice(m_env, &email);
        ItemModel item;
        item.url = QStringLiteral("https://example.com/article");
        item.title = QStringLiteral("Original");
        item.description = QStringLiteral("A description");
        const std::optional<ItemModel> added = phone.insertOnBackend(item);
        const QString id = *added->id;
        QVERIFY(settle(phone.cubit->runInitialSync()));
        auto laptop = secondDevice(m_env, email);
        QVERIFY(settle(laptop.cubit->runInitialSync()));

        // The phone edits offline: title and description.
        phone.repository->outbox().setOnline(false);
        ItemModel phoneEdit = phone.localItems().first();
        phoneEdit.title = QStringLiteral("Phone title");
        phoneEdit.description = QStringLiteral("Phone description");
        settle(phone.cubit->updateItemTask(phoneEdit));
        QCOMPARE(phone.localItems().first().title, QStringLiteral("Phone title"));
        QCOMPARE(phone.repository->outbox().waiting(), 1);

        // Later, the laptop changes the title and the colour, online.
        QTest::qWait(20); // the laptop's edit is the newer one
        ItemModel laptopEdit = laptop.localItems().first();
        laptopEdit.title = QStringLiteral("Laptop title");
        laptopEdit.color = QStringLiteral("#4ECDC4");
        settle(laptop.cubit->updateItemTask(laptopEdit));
        laptop.sendWaiting();
        QCOMPARE(laptop.backendRow(id).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Laptop title"));

        // The phone comes back.
        phone.repository->outbox().setOnline(true);
        phone.sendWaiting();
        QCOMPARE(phone.repository->outbox().waiting(), 0);
        QJsonObject row = laptop.backendRow(id);
        QCOMPARE(row.value(QStringLiteral("title")).toString(), QStringLiteral("Laptop title"));
        QCOMPARE(row.value(QStringLiteral("description")).toString(),
                 QStringLiteral("Phone description"));
        QCOMPARE(row.value(QStringLiteral("color")).toString(), QStringLiteral("#4ECDC4"));
        QCOMPARE(phone.localItems().first().title, QStringLiteral("Laptop title"));
        const auto notes = settle(phone.local->conflictsOf(id));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().field, QStringLiteral("title"));
        QCOMPARE(notes.first().mine, QJsonValue(QStringLiteral("Phone title")));
        QCOMPARE(notes.first().theirs, QJsonValue(QStringLiteral("Laptop title")));
        QTRY_VERIFY(phone.cubit->state().itemsRequestStatus.data()->first().conflicted);

        // "Keep mine": the phone's title goes out as an edit of its own.
        QString noteOf = id;
        QVERIFY(settle(
            phone.repository->resolveConflict(std::move(noteOf), QStringLiteral("title"), true)));
        phone.sendWaiting();
        QCOMPARE(laptop.backendRow(id).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Phone title"));
        QVERIFY(settle(phone.local->conflictsOf(id)).isEmpty());

        // Saved again from a fresh form, with the description emptied.
        ItemModel fresh = phone.localItems().first();
        fresh.description.reset();
        settle(phone.cubit->updateItemTask(fresh));
        QCOMPARE(phone.cubit->postItemStatus(), UiStatus::success);
        phone.sendWaiting();
        QVERIFY(laptop.backendRow(id).value(QStringLiteral("description")).isNull());
        settle(laptop.cubit->syncInBackgroundTask());
        QCOMPARE(laptop.localItems().first().description, std::nullopt);
        QCOMPARE(laptop.localItems().first().title, QStringLiteral("Phone title"));
        QCOMPARE(laptop.localItems().first().color, QStringLiteral("#4ECDC4"));
    }

    // Two devices edit one title offline; the edit made later is the one
    // shown everywhere, whichever device comes online first and whatever a
    // device's clock says (each corrects its clock by the backend's), and
    // the note keeps the other value.
    void theLaterOfTwoOfflineEditsWins_data() {
        QTest::addColumn<bool>("laterOnlineFirst");
        QTest::addColumn<int>("earlierSkewSecs"); // the earlier editor's clock
        QTest::addColumn<int>("laterSkewSecs");
        QTest::newRow("later edit online second") << false << 0 << 0;
        QTest::newRow("later edit online first") << true << 0 << 0;
        QTest::newRow("earlier editor's clock 2 h ahead") << false << 7200 << 0;
        QTest::newRow("later editor's clock 2 h behind") << false << 0 << -7200;
    }

    void theLaterOfTwoOfflineEditsWins() {
        QFETCH(bool, laterOnlineFirst);
        QFETCH(int, earlierSkewSecs);
        QFETCH(int, laterSkewSecs);
        QString email;
        auto earlier = firstDevice(m_env, &email);
        auto later = secondDevice(m_env, email);
        const auto skew = [](ItemsDevice& device, int secs) {
            device.test.client->clock().setDeviceClock(
                [secs] { return QDateTime::currentDateTimeUtc().addSecs(secs); });
        };
        skew(earlier, earlierSkewSecs);
        skew(later, laterSkewSecs);
        const QString id = *earlier.insertRows(1).first().id;
        QVERIFY(settle(earlier.cubit->runInitialSync()));
        QVERIFY(settle(later.cubit->runInitialSync()));

        const auto editOffline = [](ItemsDevice& device, const QString& title) {
            device.repository->outbox().setOnline(false);
            ItemModel edit = device.localItems().first();
            edit.title = title;
            settle(device.cubit->updateItemTask(edit));
            // The outbox reads its entries again after the change is stored.
            QTRY_COMPARE(device.repository->outbox().waiting(), 1);
        };
        editOffline(earlier, QStringLiteral("Earlier title"));
        // Apart by more than a corrected clock may be off (about a second).
        QTest::qWait(earlierSkewSecs || laterSkewSecs ? 1500 : 20);
        editOffline(later, QStringLiteral("Later title"));

        const auto comeOnline = [](ItemsDevice& device) {
            device.repository->outbox().setOnline(true);
            device.sendWaiting();
            QCOMPARE(device.repository->outbox().waiting(), 0);
        };
        ItemsDevice& first = laterOnlineFirst ? later : earlier;
        ItemsDevice& second = laterOnlineFirst ? earlier : later;
        comeOnline(first);
        comeOnline(second);

        QCOMPARE(earlier.backendRow(id).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Later title"));
        settle(first.cubit->syncInBackgroundTask());
        for (auto* device : {&earlier, &later})
            QCOMPARE(device->localItems().first().title, QStringLiteral("Later title"));
        const auto notes = settle(second.local->conflictsOf(id));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().theirs.toString(), laterOnlineFirst
                                                      ? QStringLiteral("Later title")
                                                      : QStringLiteral("Earlier title"));
    }

    // The backend keeps a row's edit time sound for every device: a time
    // ahead of its own is taken as now, an older edit leaves the newer time,
    // and a write that names no edit time keeps it.
    void theBackendKeepsEditTimesSound() {
        auto device = firstDevice(m_env);
        const QString id = *device.insertRows(1).first().id;
        const auto write = [&](QJsonObject fields) {
            QString row = id;
            const auto written = settle(device.remote->patchItem(std::move(row), fields, {}));
            return written && written->size() == 1 ? written->first() : ItemModel{};
        };
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const ItemModel ahead =
            write({{QStringLiteral("title"), QStringLiteral("Ahead")},
                   {QStringLiteral("edited_at"), json::toIsoUtc(before.addDays(1))}});
        QVERIFY(ahead.editedAt);
        QVERIFY(*ahead.editedAt < before.addSecs(60));

        const ItemModel older =
            write({{QStringLiteral("title"), QStringLiteral("Older")},
                   {QStringLiteral("edited_at"), QStringLiteral("2001-01-01T00:00:00Z")}});
        QCOMPARE(older.title, QStringLiteral("Older"));
        QCOMPARE(older.editedAt, ahead.editedAt);

        const ItemModel checked = write({{QStringLiteral("link_status"), QStringLiteral("ok")}});
        QCOMPARE(checked.editedAt, ahead.editedAt);
    }

    // With the app left open, a deletion elsewhere shows after the
    // connection returns, after the window is active again following a
    // while away, and after the interval.
    void anOpenAppKeepsUp() {
        QString email;
        auto phone = firstDevice(m_env, &email);
        phone.insertRows(4);
        settle(phone.cubit->initTask());
        QCOMPARE(phone.cubit->items()->count(), 4);
        auto laptop = secondDevice(m_env, email);

        auto now = std::chrono::steady_clock::now();
        SyncScheduler scheduler([&] { phone.cubit->syncInBackground(); });
        scheduler.setClock([&] { return now; });
        const auto deleteOne = [&] {
            const QString id = *phone.cubit->state().itemsRequestStatus.data()->first().id;
            QVERIFY(settle(laptop.remote->deleteItem(id, std::nullopt)));
        };

        const std::pair<const char*, std::function<void()>> catchUps[] = {
            {"the connection returns",
             [&] {
                 scheduler.connectivityChanged(false);
                 scheduler.connectivityChanged(true);
             }},
            {"the window is active after a while away",
             [&] {
                 scheduler.applicationStateChanged(Qt::ApplicationInactive);
                 now += std::chrono::seconds(61);
                 scheduler.applicationStateChanged(Qt::ApplicationActive);
             }},
            {"the interval elapses", [&] { scheduler.intervalElapsed(); }},
        };
        qsizetype shown = 4;
        for (const auto& [when, catchUp] : catchUps) {
            deleteOne();
            catchUp();
            QTRY_VERIFY2(phone.cubit->items()->count() == shown - 1, when);
            --shown;
        }
    }

    // A full sync killed halfway goes on at the next start: the file opens,
    // no row is doubled or half-written, and every row arrives.
    void aKilledFullSyncResumes() {
        QString email;
        auto device = firstDevice(m_env, &email);
        insertMany(device, 10000);
        QTemporaryDir data;
        const QString child =
            QCoreApplication::applicationDirPath() + QStringLiteral("/sync_child");
        const QStringList arguments{data.path(), email, kPassword};

        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(child, arguments);
        QVERIFY(first.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += first.readAllStandardOutput()).count("page") >= 3,
                                 120000);
        first.kill(); // SIGKILL: no chance to tidy up
        QVERIFY(first.waitForFinished());

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(child, arguments);
        QVERIFY(second.waitForFinished(180000));
        QCOMPARE(second.exitCode(), 0);
        const QByteArray again = second.readAllStandardOutput();
        QVERIFY2(again.contains("resumed"), again.constData());
        QVERIFY2(again.contains("done 10000"), again.constData());

        AppDatabase database(data.filePath(QStringLiteral("brinka.sqlite")), mirrorSchema());
        const auto rows = settle(ItemsTable(database).getItems());
        QCOMPARE(rows.size(), 10000);
        QSet<QString> ids;
        for (const auto& row : rows) {
            ids.insert(row.id);
            QVERIFY(row.url && row.title && row.updatedAtExact);
        }
        QCOMPARE(ids.size(), 10000);
    }

    // A load still under way for the account that signed out neither stores
    // nor shows its rows once another account signed in.
    void anAccountSwitchDropsTheLoadOfThePreviousAccount() {
        QString firstEmail;
        auto first = firstDevice(m_env, &firstEmail);
        const QString firstUser = first.userId();
        auto repo = std::make_shared<CollectionRemoteDataSource>(first.test.client);
        for (const char* name : {"Mine A", "Mine B"})
            QVERIFY(settle(repo->addCollection(
                CollectionCubit::newCollectionTemplate(QString::fromLatin1(name), std::nullopt))));
        auto second = signedUpClient(m_env, QStringLiteral("other"));
        const QString secondEmail = *second.client->currentUser()->email;
        const QString secondUser = second.client->currentUser()->id;

        const auto& database = first.database();
        CollectionCubit cubit(std::make_shared<CollectionRepository>(repo, database));
        LocalMirrorGuard guard(database);
        guard.setOnCleared([&] { cubit.reset(); });
        guard.watch(first.test.client.get());
        settle(cubit.getCollectionsTask());
        QCOMPARE(settle(CollectionsTable(*database).getCollections(std::nullopt)).size(), 2);

        // The second load shows the mirror, sends its request, and while that
        // is under way the other account signs in on this device.
        bool switched = false;
        connect(&cubit, &CollectionCubit::getCollectionsChanged, this, [&] {
            if (switched || cubit.getCollectionsStatus() != UiStatus::success)
                return;
            switched = true;
            QTimer::singleShot(0, this, [&] {
                UserModel profile;
                profile.id = secondUser;
                registerProfile(profile);
                settle(first.test.client->signInWithPassword(secondEmail, kPassword));
            });
        });
        auto load = cubit.getCollectionsTask();
        QTRY_VERIFY(switched);
        settle(std::move(load));
        QTRY_COMPARE(CacheHelper::getString(prefs::localOwnerId), secondUser);

        QCOMPARE(settle(CollectionsTable(*database).getCollections(std::nullopt)).size(), 0);
        QVERIFY(!cubit.state().getCollections.data() ||
                cubit.state().getCollections.data()->isEmpty());
        Q_UNUSED(firstUser);
    }
};

QTEST_GUILESS_MAIN(TestSyncIntegrity)
#include "tst_sync_integrity.moc"
