#pragma once

// The real library state holders for the QML tests: the items state holder
// over a throwaway local database and a backend kept in memory, and the
// collections state holder over a scripted repository and the same database.
// Both are registered in the service registry, where the views find them.

#include "account_world.h"
#include "collections/collection_fixtures.h"
#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/di/service_registry.h"
#include "items/fake_item_contents.h"
#include "items/fake_item_remote.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/data/collections_table.h"
#include "modules/collections/logic/collection_cubit.h"
#include "support/gate.h"
#include "support/items_flow.h"
#include "support/settle_task.h"
#include "support/temp_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>

namespace brinka::test {

// Link extraction for the views: answers at once unless the test holds it,
// or fails when told to.
class ScriptedExtraction : public testing::FakeExtraction {
public:
    bool fail = false;
    QStringList urls;
    testing::Gate gate;

    void setHold(bool held) {
        if (held)
            gate.close();
        else
            gate.open();
    }

    QCoro::Task<ItemExtraction> extract(QString url) override {
        urls.append(url);
        co_await gate.pass();
        if (fail)
            throw std::runtime_error("the page could not be read");
        ItemExtraction page = co_await testing::FakeExtraction::extract(url);
        co_return page;
    }
};

class LibraryWorld : public QObject {
    Q_OBJECT
    // What the views asked of the backends, as plain values.
    Q_PROPERTY(QVariantList deletes READ deletes NOTIFY changed)
    Q_PROPERTY(QVariantList bulkDeletes READ bulkDeletes NOTIFY changed)
    Q_PROPERTY(QVariantList reorders READ reorders NOTIFY changed)
    Q_PROPERTY(QVariantList collectionAdds READ collectionAdds NOTIFY changed)
    Q_PROPERTY(QVariantList updates READ updates NOTIFY changed)
    Q_PROPERTY(QStringList extractedUrls READ extractedUrls NOTIFY changed)
public:
    explicit LibraryWorld(QObject* parent = nullptr)
        : QObject(parent), database(storage.database()),
          extraction(std::make_shared<ScriptedExtraction>()),
          flow(std::make_shared<testing::FakeItemRemote>(), database, extraction),
          remote(flow.remote), local(flow.local), items(flow.cubit) {
        collectionsRepo = std::make_shared<testing::ScriptedRepo>();
        collections = std::make_shared<CollectionCubit>(std::make_shared<CollectionRepository>(
            collectionsRepo, database, flow.repository->sharedOutbox()));
        items->followCollections(collections.get());
        sl().registerSingleton<AppDatabase>(database);
        sl().registerSingleton<CollectionRemoteDataSource>(collectionsRepo);
        sl().registerSingleton<ItemsCubit>(items);
        sl().registerSingleton<Outbox>(flow.repository->sharedOutbox());
        sl().registerSingleton<CollectionCubit>(collections);
        sl().registerSingleton<ItemContentRepository>(contents);
    }

    // Replaces every item, on the backend and in the local mirror, with these
    // rows (the backend's JSON shape); the views see them after Items.init().
    // `mirrored` false: only the backend has them, as before a first sync.
    Q_INVOKABLE void setItems(const QVariantList& rows, bool mirrored = true) {
        QList<ItemModel> list;
        for (const auto& row : rows)
            list.append(ItemModel::fromJson(QJsonObject::fromVariantMap(row.toMap())));
        remote->rows = list;
        // The items and their waiting changes only: the collections stay.
        const std::function<void(SqliteConnection&)> clearItems = [](SqliteConnection& c) {
            c.execute(QStringLiteral("DELETE FROM items_table; DELETE FROM item_conflicts; "
                                     "DELETE FROM outbox WHERE kind LIKE 'items.%'"));
        };
        settle(database->run<void>(clearItems));
        settle(flow.repository->outbox().reload());
        if (mirrored)
            settle(local->upsertItems(list));
    }
    // Returns once every job handed to the local database before has run
    // and the code that waited for it has gone on.
    Q_INVOKABLE void settleDatabase() { storage.settleDatabase(); }
    // Refreshes the items list as a pull does, and returns once the refresh
    // and what the views do with its outcome are done.
    Q_INVOKABLE void refreshItems() { settle(items->refreshTask()); }
    // Loads the library as the home page does at start.
    Q_INVOKABLE void startLibrary() {
        items->applyStartFilter(QVariant());
        settle(items->initTask());
    }

    // Replaces the collections: `rows` in the backend's JSON shape, stored
    // locally and answered by the repository.
    Q_INVOKABLE void setCollections(const QVariantList& rows, const QVariantList& pinned = {}) {
        QList<CollectionModel> all;
        for (const auto& row : rows)
            all.append(CollectionModel::fromJson(QJsonObject::fromVariantMap(row.toMap())));
        QList<CollectionModel> pinnedList;
        for (const auto& row : pinned)
            pinnedList.append(CollectionModel::fromJson(QJsonObject::fromVariantMap(row.toMap())));
        failCollectionWrites(false);
        settle(CollectionsTable(*database).deleteCollectionsNotIn({}));
        testing::storeLocally(*database, all);
        collectionsRepo->all = all;
        collectionsRepo->pinned = pinnedList;
    }
    // The record the repository answers the next add or edit with.
    Q_INVOKABLE void answerAdd(const QVariantMap& row) {
        collectionsRepo->added = CollectionModel::fromJson(QJsonObject::fromVariantMap(row));
    }
    // While on, the local database refuses every write of a collection row,
    // as a full disk would; setCollections() turns it off.
    Q_INVOKABLE void failCollectionWrites(bool fail) {
        std::function<void(SqliteConnection&)> toggle = [fail](SqliteConnection& c) {
            c.execute(
                fail ? QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS refuse_collection_writes "
                                      "BEFORE INSERT ON collections_table "
                                      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                     : QStringLiteral("DROP TRIGGER IF EXISTS temp.refuse_collection_writes"));
        };
        settle(database->run<void>(std::move(toggle)));
    }
    Q_INVOKABLE void answerEdit(const QVariantMap& row) {
        collectionsRepo->edited = CollectionModel::fromJson(QJsonObject::fromVariantMap(row));
    }
    // The backend refuses the next collection edits (a 4xx) until answerEdit().
    Q_INVOKABLE void refuseCollectionEdits() {
        collectionsRepo->edited = std::unexpected(Failure{QStringLiteral("Refused")});
    }
    // Leaves a conflict note on item `id` as a send over another device's
    // change does: `field` (a backend column) with this device's value and
    // the other's; the views learn of it as they do after such a send.
    Q_INVOKABLE void plantConflict(const QString& id, const QString& field, const QVariant& mine,
                                   const QVariant& theirs) {
        const QList<ItemConflict> notes{
            {id, field, QJsonValue::fromVariant(mine), QJsonValue::fromVariant(theirs)}};
        const std::function<void(SqliteConnection&)> write = [notes](SqliteConnection& c) {
            ItemLocalDataSource::writeConflicts(c, notes);
        };
        settle(database->run<void>(write));
        emit flow.repository->sharedOutbox()->sent(QStringLiteral("items.edit"), id);
        storage.settleDatabase();
    }
    Q_INVOKABLE void failChanges(bool fail) { remote->failChanges = fail; }
    // Item edits wait until released.
    Q_INVOKABLE void holdChanges(bool hold) {
        if (hold)
            remote->edits.close();
        else
            remote->edits.open();
    }
    // The backend cannot be reached (changes wait) or can again.
    Q_INVOKABLE void setUnreachable(bool unreachable) { remote->unreachable = unreachable; }
    // Sends what waits and returns once every entry was tried.
    Q_INVOKABLE void send() {
        flow.sendWaiting();
        emit changed();
    }
    // The full sync fetches `pages` pages of `pageSize` rows and waits
    // before the next until releaseSync().
    Q_INVOKABLE void holdSyncAfter(int pages, int pageSize) {
        remote->pageSize = pageSize;
        remote->holdAfterPages = int(remote->pageAfter.size()) + pages;
    }
    Q_INVOKABLE void releaseSync() {
        remote->holdAfterPages.reset();
        remote->pages.open();
    }
    // The readable copies the reader finds: a row in the backend's shape
    // (item_content_json), a copy tried and not made yet, or none at all.
    Q_INVOKABLE bool setCopy(const QVariantMap& row) {
        return contents->putRow(QJsonObject::fromVariantMap(row));
    }
    Q_INVOKABLE void setCopyMissing(const QString& itemId) { contents->putMissing(itemId); }
    Q_INVOKABLE void clearCopies() { contents->clear(); }
    // Keeps readable copies from now on, in a table in memory: the item
    // `id` has a copy of `words` words (0: no readable text on its page;
    // -1: its fetch failed once).
    Q_INVOKABLE void setCopyWords(const QString& id, int words) {
        if (!items->contents())
            items->setContents(contents);
        if (words < 0) {
            settle(contents->recordFailedFetch(id, QStringLiteral("HTTP 503")));
            return;
        }
        Article article;
        if (words > 0) {
            article.blocks.append(ArticleBlock{});
            article.wordCount = words;
            article.readingMinutes = articleReadingMinutes(words);
        }
        settle(contents->saveCopy(id, article));
    }
    Q_INVOKABLE void holdExtraction(bool hold) { extraction->setHold(hold); }
    Q_INVOKABLE void failExtraction(bool fail) { extraction->fail = fail; }
    // The backend's rows as JSON text, in the order they were stored.
    Q_INVOKABLE QString backendRowsJson() const {
        QJsonArray out;
        for (const auto& row : remote->rows)
            out.append(row.toJson(currentUserId()));
        return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
    }
    Q_INVOKABLE void clearCalls() {
        remote->deletes.clear();
        remote->bulkDeletes.clear();
        collectionsRepo->reorders.clear();
        collectionsRepo->adds.clear();
        remote->updates.clear();
        remote->patches.clear();
        remote->inserts.clear();
        remote->removedFiles.clear();
        extraction->urls.clear();
        emit changed();
    }

    [[nodiscard]] QVariantList deletes() const {
        QVariantList out;
        for (const auto& [id, thumbnail] : remote->deletes)
            out.append(QVariant(QVariantList{id, thumbnail ? QVariant(*thumbnail) : QVariant()}));
        return out;
    }
    [[nodiscard]] QVariantList bulkDeletes() const {
        QVariantList out;
        for (const auto& ids : remote->bulkDeletes)
            out.append(QVariant(ids));
        return out;
    }
    [[nodiscard]] QVariantList reorders() const {
        QVariantList out;
        const auto value = [](std::optional<qint64> id) {
            return id ? QVariant(*id) : QVariant::fromValue(nullptr);
        };
        for (const auto& r : collectionsRepo->reorders)
            out.append(QVariant(QVariantList{r.id, value(r.nextId), value(r.prevId)}));
        return out;
    }
    [[nodiscard]] QVariantList collectionAdds() const {
        QVariantList out;
        for (const auto& c : collectionsRepo->adds)
            out.append(c.toJson(currentUserId()).toVariantMap());
        return out;
    }

    // Each update the backend received: what it was asked to write.
    [[nodiscard]] QVariantList updates() const {
        QVariantList out;
        const auto value = [](const QJsonObject& body, const char* key) {
            const QJsonValue v = body.value(QLatin1String(key));
            return v.isNull() || v.isUndefined() ? QVariant() : v.toVariant();
        };
        for (const auto& [id, body] : remote->patches) {
            QVariantMap update{
                {QStringLiteral("id"), id},
                {QStringLiteral("isPinned"), body.value(QStringLiteral("is_pinned")).toBool()},
                {QStringLiteral("title"), value(body, "title")},
                {QStringLiteral("description"), value(body, "description")},
                {QStringLiteral("url"), value(body, "url")},
                {QStringLiteral("platform"), value(body, "platform")},
                {QStringLiteral("tags"), value(body, "tags")},
                {QStringLiteral("relatedLinks"), value(body, "relatedLinks")},
                {QStringLiteral("thumbnailUrl"), value(body, "thumbnail_url")},
                {QStringLiteral("removedThumbnail"),
                 remote->removedFiles.isEmpty() ? QVariant() : remote->removedFiles.first()},
                {QStringLiteral("sendsColor"), body.contains(QStringLiteral("color"))},
                {QStringLiteral("clearsEmptied"), body.contains(QStringLiteral("title")) &&
                                                      body.contains(QStringLiteral("description"))},
                {QStringLiteral("color"), value(body, "color")}};
            if (body.contains(QStringLiteral("parent_id")))
                update.insert(QStringLiteral("collectionId"), value(body, "parent_id"));
            out.append(update);
        }
        return out;
    }
    [[nodiscard]] QStringList extractedUrls() const { return extraction->urls; }

    testing::TempDatabase storage;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ScriptedExtraction> extraction;
    std::shared_ptr<testing::FakeItemContents> contents =
        std::make_shared<testing::FakeItemContents>();
    testing::ItemsFlow<testing::FakeItemRemote> flow;
    // Shortcuts into the flow.
    std::shared_ptr<testing::FakeItemRemote> remote;
    std::shared_ptr<ItemLocalDataSource> local;
    std::shared_ptr<ItemsCubit> items;
    std::shared_ptr<testing::ScriptedRepo> collectionsRepo;
    std::shared_ptr<CollectionCubit> collections;

signals:
    void changed();
};

} // namespace brinka::test
