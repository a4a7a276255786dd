// Filling and updating the device's mirror of items against the local
// backend: the paged full sync, deltas with changes from a second device,
// and the backend's clock as the sync time.

#include "core/helpers/json_read.h"
#include "core/services/cache/cache_helper.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "modules/collections/logic/collection_cubit.h"
#include "support/backend_fixture.h"

#include <QSet>

using namespace brinka;
using namespace brinka::testing;

class TestItemsSync : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;
    std::unique_ptr<TempPreferences> m_prefs;

    static QDateTime savedSyncTime() {
        return json::parseIsoDate(CacheHelper::getString(prefs::itemsLastSyncedAt));
    }

    // The backend's clock now, from a response's Date header.
    static QDateTime backendNow(ItemsDevice& device) {
        const auto response = settle(device.test.client->from(QStringLiteral("items"))
                                         .select(QStringLiteral("id"))
                                         .limit(1)
                                         .executeWithMeta());
        return response.serverDate;
    }

private slots:
    void initTestCase() { m_env = backendEnv(); }

    void init() { m_prefs = std::make_unique<TempPreferences>(); }

    // Each device's runs have ended when it went, at the end of its test.
    void cleanup() { clearProfile(); }

    void fullPagedSyncFillsTheLocalDatabase() {
        auto device = firstDevice(m_env);
        // One insert: every row shares created_at, so only the id orders the pages.
        device.insertRows(75);
        QSignalSpy published(device.cubit.get(), &ItemsCubit::itemsRequestStatusChanged);

        settle(device.cubit->initTask());

        const auto stored = device.localItems();
        QCOMPARE(stored.size(), 75);
        QSet<QString> ids;
        for (const auto& item : stored)
            ids.insert(*item.id);
        QCOMPARE(ids.size(), 75);
        QCOMPARE(device.cubit->items()->count(), 75);
        QCOMPARE(device.cubit->itemsStatus(), UiStatus::success);
        // loading, then the list: 75 rows are one page.
        QCOMPARE(published.size(), 2);
        QVERIFY(savedSyncTime().isValid());
    }

    void savedSyncTimeIsTheBackendsClockLessAMinute() {
        auto device = firstDevice(m_env);
        device.insertRows(3);
        const QDateTime before = backendNow(device);
        settle(device.cubit->initTask());
        const QDateTime after = backendNow(device);
        QVERIFY(before.isValid() && after.isValid());

        // The Date header has whole seconds; the sync ran between the two reads.
        const QDateTime saved = savedSyncTime();
        QVERIFY2(saved >= before.addSecs(-60) && saved <= after.addSecs(-60),
                 qPrintable(QStringLiteral("saved %1, backend %2 .. %3")
                                .arg(json::toIsoUtc(saved), json::toIsoUtc(before),
                                     json::toIsoUtc(after))));
        QCOMPARE(saved.time().msec(), 0);

        // A delta moves it on by the same rule. The backend's clock, in whole
        // seconds, has to move past the full sync's first answer first: a
        // real clock that no test can hurry.
        QDateTime deltaBefore;
        QTRY_VERIFY((deltaBefore = backendNow(device)) > saved.addSecs(60));
        QVERIFY(settle(device.sync->delta()));
        const QDateTime deltaSaved = savedSyncTime();
        QVERIFY(deltaSaved >= deltaBefore.addSecs(-60));
        QVERIFY(deltaSaved > saved);
    }

    void deltaBringsChangesFromAnotherDeviceOutsideTheFilter() {
        QString email;
        auto phone = firstDevice(m_env, &email);
        const auto rows = phone.insertRows(3);
        // The phone shows only pinned items while it syncs.
        ItemsFilterModel pinnedOnly;
        pinnedOnly.itemCategory = ItemCategory::Pinned;
        phone.cubit->applyFilter(pinnedOnly);
        settle(phone.cubit->initTask());
        QCOMPARE(phone.localItems().size(), 3); // the full sync takes every row
        QCOMPARE(phone.cubit->items()->count(), 0);

        // The laptop, same user, edits one, adds one and deletes one; none is pinned.
        auto laptop = secondDevice(m_env, email);
        laptop.patchOnBackend(*rows.at(0).id,
                              {{QStringLiteral("title"), QStringLiteral("Renamed on the laptop")}});
        ItemModel added;
        added.url = QStringLiteral("https://example.com/laptop");
        added.title = QStringLiteral("Added on the laptop");
        const std::optional<ItemModel> inserted = laptop.insertOnBackend(added);
        QVERIFY(settle(laptop.remote->deleteItem(*rows.at(1).id, std::nullopt)));

        settle(phone.cubit->syncInBackgroundTask());

        const auto stored = phone.localItems();
        QCOMPARE(stored.size(), 3);
        QMap<QString, ItemModel> byId;
        for (const auto& item : stored)
            byId.insert(*item.id, item);
        QCOMPARE(byId.value(*rows.at(0).id).title, QStringLiteral("Renamed on the laptop"));
        QVERIFY(byId.contains(*inserted->id));
        QVERIFY(!byId.contains(*rows.at(1).id));
        QVERIFY(byId.contains(*rows.at(2).id));
        // The pinned tab still shows nothing; the "all" tab shows the changes without a new sync.
        QCOMPARE(phone.cubit->items()->count(), 0);
        phone.cubit->setCategory(static_cast<int>(ItemCategory::All));
        settle(phone.cubit->syncInBackgroundTask());
        QCOMPARE(phone.cubit->items()->count(), 3);
    }

    // The links of a renamed collection show its new name and icon in the
    // mirror, every one of them: at once after a rename on this device (and
    // once it was sent), and after a rename on another device reached this
    // one by the load of the collections, with no change to the links.
    void aRenamedCollectionShowsItsNewNameOnEveryLink() {
        QString email;
        auto phone = firstDevice(m_env, &email);
        const auto reading = phone.insertCollection(QStringLiteral("Reading"));
        QVERIFY(reading.id);
        const auto rows = phone.insertRows(3);
        QStringList ids;
        for (const auto& row : rows)
            ids.append(*row.id);
        settle(phone.test.client->from(QStringLiteral("items"))
                   .update(QJsonObject{{QStringLiteral("parent_id"), *reading.id}})
                   .in(QStringLiteral("id"), ids)
                   .execute());
        QVERIFY(settle(phone.cubit->runInitialSync()));
        CollectionCubit collections(std::make_shared<CollectionRepository>(
            std::make_shared<CollectionRemoteDataSource>(phone.test.client), phone.database(),
            phone.repository->sharedOutbox()));
        phone.cubit->followCollections(&collections);
        settle(collections.getCollectionsTask());
        // Every link in the collection, under `name` (and `icon`, when given).
        qsizetype links = 3;
        const auto shown = [&](const QString& name, std::optional<QString> icon = std::nullopt) {
            const auto items = phone.localItems();
            if (items.size() != links)
                return false;
            for (const auto& item : items) {
                if (!item.collection || item.collection->id != reading.id ||
                    item.collection->name != name || (icon && item.collection->icon != icon))
                    return false;
            }
            return true;
        };
        QVERIFY(shown(QStringLiteral("Reading")));

        settle(collections.editCollectionTask(*reading.id, QStringLiteral("Books"),
                                              QStringLiteral("📚")));
        QVERIFY(shown(QStringLiteral("Books"), QStringLiteral("📚")));
        phone.sendWaiting();
        QCOMPARE(phone.repository->outbox().waiting(), 0);
        QVERIFY(shown(QStringLiteral("Books"), QStringLiteral("📚")));

        auto laptop = secondDevice(m_env, email);
        settle(laptop.test.client->from(QStringLiteral("collections"))
                   .update(QJsonObject{{QStringLiteral("name"), QStringLiteral("Shelf")},
                                       {QStringLiteral("icon"), QStringLiteral("🗂")}})
                   .eq(QStringLiteral("id"), *reading.id)
                   .execute());
        QVERIFY(settle(phone.sync->delta()));
        settle(collections.getCollectionsTask());
        QVERIFY(shown(QStringLiteral("Shelf"), QStringLiteral("🗂")));
        // The list the user sees follows, not only the mirror.
        const auto listed = [&](const QString& name) {
            ItemsListModel* list = phone.cubit->items();
            if (list->rowCount() != links)
                return false;
            for (int row = 0; row < list->rowCount(); ++row) {
                if (list->data(list->index(row), ItemsListModel::CollectionNameRole).toString() !=
                    name)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(listed(QStringLiteral("Shelf")));

        // A link moved into the collection elsewhere comes by a delta alone
        // and shows the collection as this device already knows it.
        const auto moved = laptop.insertRows(1, QStringLiteral("Moved"));
        settle(laptop.test.client->from(QStringLiteral("items"))
                   .update(QJsonObject{{QStringLiteral("parent_id"), *reading.id}})
                   .eq(QStringLiteral("id"), *moved.first().id)
                   .execute());
        links = 4;
        QVERIFY(settle(phone.sync->delta()));
        QVERIFY(shown(QStringLiteral("Shelf"), QStringLiteral("🗂")));
    }

    void aNewerFullSyncCancelsTheOlder() {
        auto device = firstDevice(m_env);
        device.insertRows(75);
        auto older = device.cubit->runInitialSync();
        // The retry of the error view starts over before the first page arrived.
        auto newer = device.cubit->refreshTask();
        QVERIFY(!settle(std::move(older)));
        settle(std::move(newer));
        QCOMPARE(device.localItems().size(), 75);
        QCOMPARE(device.cubit->items()->count(), 75);
        QVERIFY(savedSyncTime().isValid());
    }

    void theFilterSearchMatchesPunctuationLiterally() {
        auto device = firstDevice(m_env);
        device.insertRows(2, QStringLiteral("Plain"));
        device.insertRows(1, QStringLiteral("Odd, (title). x:y"));
        auto query = device.test.client->from(QStringLiteral("items"));
        query.select(QStringLiteral("id,title")).eq(QStringLiteral("user_id"), device.userId());
        ItemsFilterModel search;
        search.searchQ = QStringLiteral("odd, (TITLE). x:y");
        ItemRemoteDataSource::applyFilter(query, search);
        const auto rows = settle(query.execute()).toArray();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Odd, (title). x:y 1"));
    }

    void withoutAProfileTheCallFails() {
        auto device = firstDevice(m_env);
        clearProfile();
        const auto page = settle(device.remote->getItems(std::nullopt));
        QVERIFY(!page);
        QCOMPARE(page.error().message,
                 QStringLiteral("An unexpected error occurred. Please try again later."));
    }
};

QTEST_GUILESS_MAIN(TestItemsSync)
#include "tst_items_sync.moc"
