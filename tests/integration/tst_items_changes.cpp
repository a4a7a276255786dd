// The user's changes to items against the local backend: what an edit
// sends, removed and deleted thumbnails leaving storage, moves, and adding
// from a link served over loopback.

#include "core/di/service_registry.h"
#include "core/services/cache/cache_helper.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"
#include "support/backend_fixture.h"
#include "url_extraction/loopback_http_server.h"

using namespace brinka;
using namespace brinka::testing;

namespace {

// Drives a device's items cubit against a running backend and checks the result in up to three
// places: the backend's row, the device's own mirror and the count of stored files. A test builds
// its device with firstDevice, settles a cubit task and then calls sendWaiting, because a change
// shows locally first and reaches the backend only when the waiting ones are sent. Rows inserted
// straight on the backend go the other way and need initTask before the mirror holds them. Tests
// share the backend environment, while preferences and profile are renewed around each one.
const QByteArray kPage = R"(<html><head>
<title>Fallback title</title>
<meta property="og:title" content="A page worth keeping">
<meta property="og:description" content="What the page is about.">
<meta property="og:site_name" content="Loopback Site">
</head><body>Hello</body></html>)";

// A value that is no array, such as a null column, gives an empty list, and an entry that is no
// string becomes an empty text, so the number of entries still counts in a comparison.
QStringList textsOf(const QJsonValue& value) {
    QStringList texts;
    for (const auto& entry : value.toArray())
        texts.append(entry.toString());
    return texts;
}

} // namespace

// Qt Test runs every private slot as a test, apart from the reserved names initTestCase, init and
// cleanup. A new helper therefore belongs outside that section, or it would run as a test too.
class TestItemsChanges : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;
    // Held by pointer so that init can replace it for each test. The new object is built before
    // the assignment destroys the previous test's one.
    std::unique_ptr<TempPreferences> m_prefs;

private slots:
    void initTestCase() { m_env = backendEnv(); }

    void init() { m_prefs = std::make_unique<TempPreferences>(); }

    // Runs after a failed test too, since a failing QCOMPARE only returns from the test function.
    // The device is a local of the test, so it is gone before the profile is cleared.
    void cleanup() { clearProfile(); }

    void editSendsWhatTheFormShows() {
        auto device = firstDevice(m_env);
        ItemModel item;
        item.url = QStringLiteral("https://example.com/old");
        item.title = QStringLiteral("Old");
        item.color = QStringLiteral("#FF6B6B");
        settle(device.cubit->addItemTask(item));
        device.sendWaiting();
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);
        // The edit starts from the mirror's copy because it carries the id, which the backend row
        // is looked up by below; the item built above was never given one here.
        ItemModel edited = device.localItems().first();

        edited.url = QStringLiteral("https://example.com/new");
        edited.platform = QStringLiteral("Example");
        edited.relatedLinks = QStringList{QStringLiteral("https://example.com/a"),
                                          QStringLiteral("https://example.com/b")};
        edited.color = QStringLiteral("#4ECDC4");
        settle(device.cubit->updateItemTask(edited));
        device.sendWaiting();
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);

        auto row = device.backendRow(*edited.id);
        QCOMPARE(row.value(QStringLiteral("url")).toString(),
                 QStringLiteral("https://example.com/new"));
        QCOMPARE(row.value(QStringLiteral("platform")).toString(), QStringLiteral("Example"));
        QCOMPARE(textsOf(row.value(QStringLiteral("relatedLinks"))), *edited.relatedLinks);
        QCOMPARE(row.value(QStringLiteral("color")).toString(), QStringLiteral("#4ECDC4"));
        QCOMPARE(device.localItems().first().platform, QStringLiteral("Example"));

        // What the form shows is saved: no colour clears it, an emptied
        // title is cleared too (the form reopens on the version just saved).
        edited = device.localItems().first();
        edited.color.reset();
        edited.title.reset();
        settle(device.cubit->updateItemTask(edited));
        device.sendWaiting();
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);
        row = device.backendRow(*edited.id);
        // QJsonValue::isNull is true for a stored null but false for an absent key, so a misspelt
        // column name fails here instead of passing as cleared.
        QVERIFY(row.value(QStringLiteral("color")).isNull());
        QVERIFY(row.value(QStringLiteral("title")).isNull());
        QCOMPARE(device.localItems().first().color, std::nullopt);
    }

    void removingASavedThumbnailClearsItAndItsFile() {
        auto device = firstDevice(m_env);
        const QString path = device.uploadImage();
        QCOMPARE(device.fileCount(), 1);
        ItemModel item;
        item.url = QStringLiteral("https://example.com/with-image");
        item.thumbnailUrl = path;
        settle(device.cubit->addItemTask(item));
        device.sendWaiting();
        // Adding an item with a stored image refreshes the profile's usage.
        QCOMPARE(currentProfile()->storageUsage->fileCount, 1);

        ItemModel edited = device.localItems().first();
        edited.thumbnailUrl.reset(); // the user took the image away in the form
        // The second argument names the stored file the user took away. With it, the empty
        // thumbnailUrl clears the column and the file; the next test makes the same kind of call
        // without it, and both stay.
        settle(device.cubit->updateItemTask(edited, path));
        device.sendWaiting();
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);

        QVERIFY(device.backendRow(*edited.id).value(QStringLiteral("thumbnail_url")).isNull());
        QCOMPARE(device.localItems().first().thumbnailUrl, std::nullopt);
        QCOMPARE(device.fileCount(), 0);
        QCOMPARE(currentProfile()->storageUsage->fileCount, 0);
    }

    void anEditThatKeepsTheThumbnailKeepsTheFile() {
        auto device = firstDevice(m_env);
        const QString path = device.uploadImage();
        ItemModel item;
        item.url = QStringLiteral("https://example.com/with-image");
        item.thumbnailUrl = path;
        settle(device.cubit->addItemTask(item));
        device.sendWaiting();
        ItemModel edited = device.localItems().first();
        edited.title = QStringLiteral("Renamed");
        // A form whose image is still uploading sends no thumbnail: nothing is removed.
        edited.thumbnailUrl.reset();
        settle(device.cubit->updateItemTask(edited));
        device.sendWaiting();
        QCOMPARE(device.backendRow(*edited.id).value(QStringLiteral("thumbnail_url")).toString(),
                 path);
        QCOMPARE(device.fileCount(), 1);
    }

    void deletingRemovesStoredThumbnails() {
        auto device = firstDevice(m_env);
        QStringList ids;
        // The whole list is built before the loop starts, so all three uploads are done before the
        // first row is inserted. Four items thus show three stored files and, at index 2, one
        // outside address.
        for (const QString& thumbnail :
             {device.uploadImage(), device.uploadImage(),
              QStringLiteral("https://cdn.example.com/page.jpg"), device.uploadImage()}) {
            ItemModel item;
            item.url = QStringLiteral("https://example.com/") + QString::number(ids.size());
            item.thumbnailUrl = thumbnail;
            const std::optional<ItemModel> stored = device.insertOnBackend(item);
            ids.append(*stored->id);
        }
        // The rows were inserted past the cubit, so the mirror has to be filled before anything
        // can be deleted from it.
        settle(device.cubit->initTask());
        QCOMPARE(device.fileCount(), 3);

        // One by one, the shown item's thumbnail goes with it.
        device.cubit->deleteItem(ids.last());
        // deleteItem is not settled like the tasks, so the test polls until the mirror falls from
        // 4 items to 3. Only then is the deletion sure to have been taken up and sendWaiting worth
        // calling.
        QTRY_COMPARE(device.localItems().size(), 3);
        device.sendWaiting();
        QTRY_COMPARE(device.fileCount(), 2);

        // In bulk, every deleted item's stored image goes (the page image is not ours).
        settle(device.cubit->bulkDeleteItemsTask(ids.mid(0, 3)));
        device.sendWaiting();
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);
        QVERIFY(device.localItems().isEmpty());
        QCOMPARE(device.fileCount(), 0);
        // Deletion keeps the row on the backend and marks it with deleted_at; only the mirror
        // drops the item.
        for (const auto& id : ids)
            QVERIFY(!device.backendRow(id).value(QStringLiteral("deleted_at")).isNull());
        QCOMPARE(currentProfile()->storageUsage->fileCount, 0);
    }

    // A page may name one of the user's own stored files as its image, in
    // any spelling, and another item may show the same stored file: the file
    // stays while an item not deleted names it by its own path, whether the
    // others go alone or in bulk; it goes with the last of them.
    void aStoredFileGoesOnlyWithTheLastItemThatStoredIt() {
        auto device = firstDevice(m_env);
        const QString stored = device.uploadImage();
        ItemModel owner;
        owner.url = QStringLiteral("https://example.com/owner");
        owner.thumbnailUrl = stored;
        const QString ownerId = *device.insertOnBackend(owner).id;
        const QString publicAddress =
            device.test.client->publicUrl(QStringLiteral("items"), stored);
        const QString afterScheme = publicAddress.mid(publicAddress.indexOf(QLatin1Char(':')));
        const QStringList named{
            publicAddress,
            QStringLiteral("HTTP") + afterScheme,
            QStringLiteral("ftp") + afterScheme,
            afterScheme.mid(1), // "//host/...": no scheme at all
            stored,             // another item showing the same stored file
        };
        QStringList others;
        for (const auto& thumbnail : named) {
            ItemModel other;
            other.url = QStringLiteral("https://other.example/%1").arg(others.size());
            other.thumbnailUrl = thumbnail;
            others.append(*device.insertOnBackend(other).id);
        }
        settle(device.cubit->initTask());
        QCOMPARE(device.fileCount(), 1);

        // Even indexes go one at a time: 0 is the public address, 2 the ftp spelling and 4 the
        // bare stored path. The last is the sharpest case, since the deletion names exactly the
        // file that the owner still shows.
        for (int i = 0; i < others.size(); i += 2) {
            settle(device.cubit->deleteItemTask(others.at(i), named.at(i)));
            device.sendWaiting();
            QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);
            QVERIFY2(device.fileCount() == 1, qPrintable(named.at(i)));
        }
        QStringList rest;
        // Odd indexes, the upper-case scheme and the address without one, are left for the bulk
        // path, so both ways of deleting meet foreign spellings.
        for (int i = 1; i < others.size(); i += 2)
            rest.append(others.at(i));
        settle(device.cubit->bulkDeleteItemsTask(rest));
        device.sendWaiting();
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);
        QCOMPARE(device.fileCount(), 1);

        // The owner is now the only item left that names the file, so this deletion, unlike the
        // five before it, has to take the file along.
        settle(device.cubit->deleteItemTask(ownerId, stored));
        device.sendWaiting();
        QTRY_COMPARE(device.fileCount(), 0);
    }

    void bulkMoveFilesItemsInACollection() {
        auto device = firstDevice(m_env);
        const auto rows = device.insertRows(3);
        // The collection is created directly on the backend. The select and single calls make the
        // answer the inserted row as one object, which toObject needs. The query chain is made of
        // temporaries, so it is settled within the same expression.
        const auto folder =
            settle(device.test.client->from(QStringLiteral("collections"))
                       .insert(QJsonObject{{QStringLiteral("user_id"), device.userId()},
                                           {QStringLiteral("name"), QStringLiteral("Folder")}})
                       .select(QStringLiteral("*"))
                       .single()
                       .execute())
                .toObject();
        settle(device.cubit->initTask());
        const auto collection = CollectionModel::fromJson(folder);
        settle(
            device.cubit->bulkUpdateCollectionTask({*rows.at(0).id, *rows.at(2).id}, collection));
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);
        device.sendWaiting();

        ItemsFilterModel inFolder;
        inFolder.itemCategory = ItemCategory::None;
        inFolder.parentId = collection.id;
        const auto filed = device.localItems(inFolder);
        // Rows 0 and 2 were moved and row 1 was not, so a count of 2 also shows that the move left
        // the third item alone.
        QCOMPARE(filed.size(), 2);
        QCOMPARE(filed.first().collection->name, QStringLiteral("Folder"));

        // And out again.
        settle(device.cubit->bulkUpdateCollectionTask({*rows.at(0).id}, std::nullopt));
        device.sendWaiting();
        QCOMPARE(device.localItems(inFolder).size(), 1);
    }

    void addItemFromUrlStoresThePagesMetadata() {
        // Declared before the device, so it is destroyed after it and can answer for as long as
        // the device exists.
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.answer("/article", 200, kPage);
        auto device = firstDevice(m_env);

        settle(
            device.cubit->addItemFromUrlTask(std::nullopt, server.url(QStringLiteral("/article"))));
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);
        device.sendWaiting();

        const auto stored = device.localItems();
        QCOMPARE(stored.size(), 1);
        // The page carries two titles, and the og:title one must win over "Fallback title". The
        // platform likewise comes from og:site_name, not from the loopback host.
        QCOMPARE(stored.first().title, QStringLiteral("A page worth keeping"));
        QCOMPARE(stored.first().description, QStringLiteral("What the page is about."));
        QCOMPARE(stored.first().platform, QStringLiteral("Loopback Site"));
        QCOMPARE(stored.first().url, server.url(QStringLiteral("/article")));
        const auto row = device.backendRow(*stored.first().id);
        QCOMPARE(row.value(QStringLiteral("title")).toString(),
                 QStringLiteral("A page worth keeping"));
        QCOMPARE(row.value(QStringLiteral("platform")).toString(), QStringLiteral("Loopback Site"));
    }

    // A change the backend refuses (a 4xx) is shown with its error and not
    // sent again; discarding it puts the row back as the backend has it.
    void aRefusedChangeIsShownNotRetriedAndDiscarded() {
        auto device = firstDevice(m_env);
        const auto rows = device.insertRows(1);
        settle(device.cubit->initTask());
        ItemModel edited = rows.first();
        edited.title = QStringLiteral("Never saved");
        // Past the backend's limit of a request body: it refuses.
        edited.description = QString(2 * 1024 * 1024, QLatin1Char('x'));
        settle(device.cubit->updateItemTask(edited));
        // Success here means the change was taken locally. Nothing has been sent yet, so the
        // refusal can show only after sendWaiting.
        QCOMPARE(device.cubit->postItemStatus(), UiStatus::success);
        QCOMPARE(device.localItems().first().title, QStringLiteral("Never saved"));
        device.sendWaiting();
        // A reference to the repository's own outbox, so the later checks see its current state
        // and not a copy from this moment.
        Outbox& outbox = device.repository->outbox();
        QCOMPARE(outbox.refused().size(), 1);
        const QVariantMap refused = outbox.refused().first().toMap();
        QVERIFY(!refused.value(QStringLiteral("error")).toString().isEmpty());
        QCOMPARE(outbox.entries().first().attempts, 1);
        QVERIFY(!outbox.retryScheduled());
        // A second round must pass over the refused entry: attempts stays at 1, where a resend
        // would make it 2.
        device.sendWaiting();
        QCOMPARE(outbox.entries().first().attempts, 1);

        // The entry is found by its seq, read from the refused list. Discarding empties the outbox
        // and also undoes the local edit, so the mirror shows "Item 1" again, as the backend did
        // throughout.
        settle(outbox.discardTask(refused.value(QStringLiteral("seq")).toLongLong()));
        QCOMPARE(outbox.waiting(), 0);
        QCOMPARE(device.localItems().first().title, QStringLiteral("Item 1"));
        QCOMPARE(device.backendRow(*rows.first().id).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Item 1"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestItemsChanges)
#include "tst_items_changes.moc"
