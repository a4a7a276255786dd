// Changes made while the backend is out of reach, against the local backend
// behind a relay that can cut it off or lose its answers: they show at once,
// reach the backend in the order they were made once it is back, without
// anyone asking, and never twice, even when the process dies in between.

#include "core/di/service_registry.h"
#include "core/services/files_service/data/waiting_uploads.h"
#include "core/services/files_service/ui/image_upload_controller.h"
#include "core/theme/translations.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"
#include "support/backend_fixture.h"
#include "support/flaky_proxy.h"

#include <QProcess>
#include <QSignalSpy>

using namespace brinka;
using namespace brinka::testing;

namespace {

// The user's rows as the backend has them, deleted ones included, read past
// the relay.
QList<QJsonObject> backendRows(ItemsDevice& device) {
    TestClient direct(backendEnv(), device.test.sessionPath);
    settle(direct.client->initialize());
    const auto rows = settle(direct.client->from(QStringLiteral("items"))
                                 .select(QStringLiteral("*"))
                                 .eq(QStringLiteral("user_id"), device.userId())
                                 .order(QStringLiteral("id"), true)
                                 .execute());
    QList<QJsonObject> out;
    for (const auto& row : rows.toArray())
        out.append(row.toObject());
    return out;
}

QList<QJsonObject> liveRows(ItemsDevice& device) {
    QList<QJsonObject> live;
    for (const auto& row : backendRows(device)) {
        if (row.value(QStringLiteral("deleted_at")).isNull())
            live.append(row);
    }
    return live;
}

} // namespace

class TestOfflineChanges : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;
    std::unique_ptr<TempPreferences> m_prefs;

private slots:
    void initTestCase() { m_env = backendEnv(); }
    void init() { m_prefs = std::make_unique<TempPreferences>(); }
    void cleanup() { clearProfile(); }

    // A quick add, an edit, a pin, a move into a collection made offline and
    // a delete, all with the backend out of reach: they show at once, wait,
    // and once the backend is back they reach it by themselves, in order; a
    // second device then sees exactly them.
    void offlineChangesReachTheBackendInOrder() {
        FlakyProxy proxy(m_env.url);
        BackendEnv relayed = m_env;
        relayed.url = proxy.url();
        QString email;
        auto phone = firstDevice(relayed, &email);
        const auto rows = phone.insertRows(3);
        QVERIFY(settle(phone.cubit->runInitialSync()));
        // A page fetch that cannot be made either (offline).
        Outbox& outbox = phone.repository->outbox();
        CollectionRepository collections(
            std::make_shared<CollectionRemoteDataSource>(phone.test.client), phone.database(),
            phone.repository->sharedOutbox());
        StopSource account;

        proxy.setMode(FlakyProxy::Mode::Down);
        const QString saved = QStringLiteral("http://127.0.0.1:1/read-later");
        QCOMPARE(settle(phone.cubit->addItemFromUrlTask(std::nullopt, saved)),
                 ItemsCubit::ChangeOutcome::Saved);
        ItemModel edited = *settle(phone.repository->item(*rows.at(0).id));
        QCOMPARE(edited.title, QStringLiteral("Item 1"));
        edited.title = QStringLiteral("Edited offline");
        settle(phone.cubit->updateItemTask(edited));
        settle(phone.cubit->togglePinItemTask(*settle(phone.repository->item(*rows.at(1).id))));
        const auto trip = settle(collections.add(
            CollectionCubit::newCollectionTemplate(QStringLiteral("Trip"), std::nullopt),
            account.token()));
        QVERIFY(trip);
        QVERIFY(*trip->id < 0); // the device's id until the backend numbers it
        const ItemModel quick = [&] {
            for (const auto& item : phone.localItems()) {
                if (item.url == saved)
                    return item;
            }
            return ItemModel{};
        }();
        QCOMPARE(quick.title, QStringLiteral("127.0.0.1")); // the title from the address
        settle(phone.cubit->bulkUpdateCollectionTask({*quick.id}, *trip));
        settle(phone.cubit->deleteItemTask(*rows.at(2).id, std::nullopt));

        // Everything shows here; nothing reached the backend.
        QCOMPARE(phone.localItems().size(), 3);
        QCOMPARE(outbox.waiting(), 6);
        phone.sendWaiting();
        QCOMPARE(outbox.waiting(), 6);
        QVERIFY(outbox.refused().isEmpty());
        QVERIFY(outbox.retryScheduled());
        QCOMPARE(liveRows(phone).size(), 3);

        // The backend is back: the next try sends everything, unasked.
        proxy.setMode(FlakyProxy::Mode::Pass);
        QTRY_COMPARE_WITH_TIMEOUT(outbox.waiting(), 0, 60000);
        QVERIFY(outbox.refused().isEmpty());

        auto laptop = secondDevice(m_env, email);
        QVERIFY(settle(laptop.cubit->runInitialSync()));
        // The links carry their collection's id; its name comes with the
        // load of the collections.
        CollectionCubit laptopCollections(std::make_shared<CollectionRepository>(
            std::make_shared<CollectionRemoteDataSource>(laptop.test.client), laptop.database(),
            laptop.repository->sharedOutbox()));
        settle(laptopCollections.getCollectionsTask());
        const auto seen = laptop.localItems();
        QCOMPARE(seen.size(), 3);
        QMap<QString, ItemModel> byUrl;
        for (const auto& item : seen)
            byUrl.insert(item.url.value_or(QString()), item);
        QCOMPARE(byUrl.value(rows.at(0).url.value()).title, QStringLiteral("Edited offline"));
        QVERIFY(byUrl.value(rows.at(1).url.value()).isPinned);
        QVERIFY(!byUrl.contains(rows.at(2).url.value()));
        const ItemModel arrived = byUrl.value(saved);
        QCOMPARE(arrived.title, QStringLiteral("127.0.0.1"));
        QVERIFY(arrived.collection && arrived.collection->id);
        QVERIFY(*arrived.collection->id > 0);
        QCOMPARE(arrived.collection->name, QStringLiteral("Trip"));
        // The phone holds the backend's ids now.
        bool found = false;
        for (const auto& item : phone.localItems()) {
            QVERIFY(item.id->toLongLong() > 0);
            if (item.url == saved) {
                found = true;
                QCOMPARE(item.collection->id, arrived.collection->id);
            }
        }
        QVERIFY(found);
        QCOMPARE(backendRows(phone).size(), 4); // no row made twice
    }

    // Links moved into a collection offline, one added into it and one
    // edited into it, while another device deletes it: the backend refuses
    // them (the collection is not the user's any more); they go to Unsorted,
    // as the backend did with the links already in it, each once, and the
    // user is told once. Whichever change goes first finds it gone.
    void changesIntoACollectionDeletedElsewhereGoToUnsorted_data() {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("move first") << QStringList{"move", "add", "edit"};
        QTest::newRow("add first") << QStringList{"add", "edit", "move"};
        QTest::newRow("edit first") << QStringList{"edit", "move", "add"};
    }
    void changesIntoACollectionDeletedElsewhereGoToUnsorted() {
        QFETCH(QStringList, order);
        FlakyProxy proxy(m_env.url);
        BackendEnv relayed = m_env;
        relayed.url = proxy.url();
        QString email;
        auto phone = firstDevice(relayed, &email);
        const auto rows = phone.insertRows(2);
        const CollectionModel reading = phone.insertCollection(QStringLiteral("Reading"));
        QVERIFY(reading.id);
        QVERIFY(settle(phone.cubit->runInitialSync()));
        CollectionRepository collections(
            std::make_shared<CollectionRemoteDataSource>(phone.test.client), phone.database(),
            phone.repository->sharedOutbox());
        settle(collections.store(QList<CollectionModel>{reading}, {}));
        Outbox& outbox = phone.repository->outbox();
        QSignalSpy told(&outbox, &Outbox::notice);

        proxy.setMode(FlakyProxy::Mode::Down);
        const QString added = QStringLiteral("https://example.com/added-offline");
        for (const auto& change : order) {
            if (change == QLatin1String("move")) {
                QCOMPARE(settle(phone.cubit->bulkUpdateCollectionTask({*rows.at(0).id}, reading)),
                         ItemsCubit::ChangeOutcome::Saved);
            } else if (change == QLatin1String("add")) {
                ItemModel item;
                item.url = added;
                item.title = QStringLiteral("Added offline");
                item.collection = reading;
                QCOMPARE(settle(phone.cubit->addItemTask(item)), ItemsCubit::ChangeOutcome::Saved);
            } else {
                ItemModel edited = *settle(phone.repository->item(*rows.at(1).id));
                edited.collection = reading;
                settle(phone.cubit->updateItemTask(edited));
            }
        }
        QCOMPARE(outbox.waiting(), 3);
        for (const auto& item : phone.localItems())
            QCOMPARE(item.collection ? item.collection->name : std::nullopt,
                     std::optional(QStringLiteral("Reading")));

        auto laptop = secondDevice(m_env, email);
        settle(laptop.test.client->from(QStringLiteral("collections"))
                   .remove()
                   .eq(QStringLiteral("id"), *reading.id)
                   .execute());

        proxy.setMode(FlakyProxy::Mode::Pass);
        QTRY_COMPARE_WITH_TIMEOUT(outbox.waiting(), 0, 60000);
        QVERIFY(outbox.refused().isEmpty());
        const auto live = liveRows(phone);
        QCOMPARE(live.size(), 3);
        QCOMPARE(backendRows(phone).size(), 3); // the added link once
        QStringList urls;
        for (const auto& row : live) {
            QVERIFY(row.value(QStringLiteral("parent_id")).isNull());
            urls.append(row.value(QStringLiteral("url")).toString());
        }
        QVERIFY(urls.contains(added));
        for (const auto& item : phone.localItems())
            QVERIFY2(!item.collection, qPrintable(item.title.value_or(QString())));

        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().at(0).toString(), QStringLiteral("collection_gone_links_unsorted"));
        QCOMPARE(told.first().at(1).toStringList(), QStringList{QStringLiteral("Reading")});
        QCOMPARE(told.first().at(2).toInt(), 3);
        Translations texts;
        QVERIFY(
            texts.loadFolder(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../app/assets/translations"))
                .isEmpty());
        QCOMPARE(texts.lookup(QStringLiteral("en"),
                              QStringLiteral("collection_gone_links_unsorted_other"),
                              {QStringLiteral("Reading"), 3}),
                 QStringLiteral("\u201cReading\u201d was deleted on another device; 3 links moved "
                                "to Unsorted"));
    }

    // The backend applied a change but its answer was lost: the change is
    // sent again and recognised, never applied twice.
    void aLostAnswerIsNotAppliedTwice() {
        FlakyProxy proxy(m_env.url);
        BackendEnv relayed = m_env;
        relayed.url = proxy.url();
        auto phone = firstDevice(relayed);
        QVERIFY(settle(phone.cubit->runInitialSync()));
        Outbox& outbox = phone.repository->outbox();

        proxy.loseAnswers(1);
        ItemModel item;
        item.url = QStringLiteral("https://example.com/once");
        item.title = QStringLiteral("Once");
        settle(phone.cubit->addItemTask(item));
        QTRY_COMPARE_WITH_TIMEOUT(outbox.waiting(), 0, 30000);
        QCOMPARE(proxy.answersLost(), 1);
        QCOMPARE(backendRows(phone).size(), 1);
        const QString id = *phone.localItems().first().id;
        QCOMPARE(backendRows(phone).first().value(QStringLiteral("id")).toVariant().toString(), id);

        proxy.loseAnswers(1);
        ItemModel edited = phone.localItems().first();
        edited.title = QStringLiteral("Once, renamed");
        edited.tags = QStringList{QStringLiteral("kept")};
        settle(phone.cubit->updateItemTask(edited));
        QTRY_COMPARE_WITH_TIMEOUT(outbox.waiting(), 0, 30000);
        QCOMPARE(proxy.answersLost(), 2);
        const QJsonObject row = phone.backendRow(id);
        QCOMPARE(row.value(QStringLiteral("title")).toString(), QStringLiteral("Once, renamed"));
        // Its own earlier write is no conflict.
        QVERIFY(settle(phone.local->conflictsOf(id)).isEmpty());
        QCOMPARE(phone.localItems().first().title, QStringLiteral("Once, renamed"));
    }

    // An image chosen while the backend is out of reach waits in the data
    // folder, shows from there, and is stored with its item once sent.
    void anImageChosenOfflineIsStoredWithItsItem() {
        FlakyProxy proxy(m_env.url);
        BackendEnv relayed = m_env;
        relayed.url = proxy.url();
        auto phone = firstDevice(relayed);
        QVERIFY(settle(phone.cubit->runInitialSync()));
        sl().registerSingleton<FilesService>(phone.files);
        proxy.setMode(FlakyProxy::Mode::Down);

        const QString picked = phone.filePath(QStringLiteral("picked.png"));
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                                          "2mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="));
        file.close();
        ImageUploadController uploader;
        uploader.pickFile(QUrl::fromLocalFile(picked));
        QTRY_COMPARE(uploader.current().status, FileStatus::uploaded);
        sl().unregister<FilesService>();
        const QString kept = uploader.current().uploadedUrl.value_or(QString());
        QVERIFY2(waiting_uploads::isWaiting(kept), qPrintable(kept));
        QVERIFY(QFile::exists(waiting_uploads::pathOf(kept)));

        ItemModel item;
        item.url = QStringLiteral("https://example.com/pictured");
        item.thumbnailUrl = kept;
        settle(phone.cubit->addItemTask(item));
        QCOMPARE(phone.localItems().first().thumbnailUrl, kept);

        proxy.setMode(FlakyProxy::Mode::Pass);
        QTRY_COMPARE_WITH_TIMEOUT(phone.repository->outbox().waiting(), 0, 30000);
        const QString stored =
            liveRows(phone).first().value(QStringLiteral("thumbnail_url")).toString();
        QVERIFY(stored.startsWith(phone.userId() + QLatin1Char('/')));
        QCOMPARE(phone.localItems().first().thumbnailUrl, stored);
        QVERIFY(!QFile::exists(waiting_uploads::pathOf(kept)));
        QCOMPARE(phone.fileCount(), 1);
    }

    // Killed after storing its changes and before sending them, the device
    // sends them at its next start, each once.
    void aCrashBeforeTheSendLosesNothingAndSendsNothingTwice() {
        QString email;
        auto device = firstDevice(m_env, &email);
        QTemporaryDir data;
        const QString child =
            QCoreApplication::applicationDirPath() + QStringLiteral("/outbox_child");

        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(child, {data.path(), email, kPassword, QStringLiteral("write")});
        QVERIFY(writer.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += writer.readAllStandardOutput()).contains("stored"),
                                 60000);
        writer.kill(); // SIGKILL: no chance to tidy up
        QVERIFY(writer.waitForFinished());
        QVERIFY(backendRows(device).isEmpty());

        const auto sendOnce = [&] {
            QProcess sender;
            sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            sender.start(child, {data.path(), email, kPassword, QStringLiteral("send")});
            if (!sender.waitForFinished(60000) || sender.exitCode() != 0)
                return QByteArray("failed");
            return sender.readAllStandardOutput();
        };
        const QByteArray first = sendOnce();
        QVERIFY2(first.contains("waiting 3") && first.contains("left 0"), first.constData());
        const auto rows = liveRows(device);
        QCOMPARE(rows.size(), 2);
        for (const auto& row : rows)
            QCOMPARE(row.value(QStringLiteral("is_pinned")).toBool(),
                     row.value(QStringLiteral("title")).toString() == QStringLiteral("Kept 1"));

        const QByteArray second = sendOnce();
        QVERIFY2(second.contains("waiting 0"), second.constData());
        QCOMPARE(backendRows(device).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestOfflineChanges)
#include "tst_offline_changes.moc"
