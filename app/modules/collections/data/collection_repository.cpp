#include "modules/collections/data/collection_repository.h"

#include "core/database/app_database.h"
#include "modules/collections/data/collections_repo.h"
#include "modules/collections/data/collections_table.h"

#include <QDebug>

namespace brinka {

namespace {

void logLocalError(const char* step, const std::exception& error) {
    qDebug().noquote() << QStringLiteral("Collections: local database %1 failed: %2")
                              .arg(QString::fromLatin1(step), QString::fromUtf8(error.what()));
}

// The rows of an already queued local read, as records.
QCoro::Task<std::optional<QList<CollectionModel>>>
asCollections(QCoro::Task<QList<CollectionRow>> rows) {
    try {
        const auto read = co_await std::move(rows);
        QList<CollectionModel> collections;
        collections.reserve(read.size());
        for (const auto& row : read)
            collections.append(toCollectionModel(row));
        co_return collections;
    } catch (const std::exception& error) {
        logLocalError("read", error);
    }
    co_return std::nullopt;
}

} // namespace

CollectionRepository::CollectionRepository(std::shared_ptr<CollectionsRepo> remote,
                                           std::shared_ptr<AppDatabase> database,
                                           std::shared_ptr<quint64> changes)
    : m_remote(std::move(remote)), m_changes(std::move(changes)), m_database(std::move(database)) {}

QCoro::Task<std::optional<QList<CollectionModel>>> CollectionRepository::localRoots() {
    auto rows = CollectionsTable(*m_database).getCollections(std::nullopt);
    co_return co_await asCollections(std::move(rows));
}

QCoro::Task<std::optional<QList<CollectionModel>>> CollectionRepository::localPinned() {
    auto rows = CollectionsTable(*m_database).getPinnedCollections();
    co_return co_await asCollections(std::move(rows));
}

QCoro::Task<std::optional<QList<CollectionModel>>>
CollectionRepository::localChildren(qint64 parentId) {
    auto rows = CollectionsTable(*m_database).getCollections(parentId);
    co_return co_await asCollections(std::move(rows));
}

QCoro::Task<std::optional<CollectionModel>> CollectionRepository::localCollection(qint64 id) {
    const auto database = m_database;
    try {
        const auto row = co_await CollectionsTable(*database).getCollectionById(id);
        if (row)
            co_return toCollectionModel(*row);
    } catch (const std::exception& error) {
        logLocalError("read", error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> CollectionRepository::store(QList<CollectionModel> collections) {
    const auto database = m_database;
    try {
        QList<CollectionsTableCompanion> rows;
        rows.reserve(collections.size());
        for (const auto& collection : collections)
            rows.append(toCompanion(collection));
        co_await CollectionsTable(*database).upsertCollections(std::move(rows));
    } catch (const std::exception& error) {
        logLocalError("write", error);
    }
}

QCoro::Task<void> CollectionRepository::keepOnly(QList<qint64> ids) {
    const auto database = m_database;
    try {
        co_await CollectionsTable(*database).deleteCollectionsNotIn(std::move(ids));
    } catch (const std::exception& error) {
        logLocalError("prune", error);
    }
}

QCoro::Task<Either<QList<CollectionModel>>> CollectionRepository::fetchAll() {
    return m_remote->getAllCollections();
}

QCoro::Task<Either<QList<CollectionModel>>> CollectionRepository::fetchPinned() {
    return m_remote->getPinnedCollections();
}

QCoro::Task<void> CollectionRepository::mirrorAccepted(const Either<CollectionModel>& answer,
                                                       StopToken account) {
    if (!answer)
        co_return;
    accepted();
    if (account.stopped())
        co_return;
    QList<CollectionModel> rows{*answer};
    co_await store(std::move(rows));
}

QCoro::Task<Either<CollectionModel>> CollectionRepository::add(CollectionModel collection,
                                                               StopToken account) {
    const auto remote = m_remote;
    auto added = co_await remote->addCollection(std::move(collection));
    co_await mirrorAccepted(added, account);
    co_return added;
}

QCoro::Task<Either<CollectionModel>>
CollectionRepository::edit(qint64 id, std::optional<QString> name, std::optional<QString> icon,
                           std::optional<bool> pinned, StopToken account) {
    const auto remote = m_remote;
    auto edited = co_await remote->editCollection(id, std::move(name), std::move(icon), pinned);
    co_await mirrorAccepted(edited, account);
    co_return edited;
}

QCoro::Task<Either<void>> CollectionRepository::remove(qint64 id, StopToken account) {
    const auto remote = m_remote;
    const auto database = m_database;
    auto deleted = co_await remote->deleteCollection(id);
    if (deleted)
        accepted();
    if (deleted && !account.stopped()) {
        try {
            co_await CollectionsTable(*database).deleteCollectionLocal(id);
        } catch (const std::exception& error) {
            logLocalError("delete", error);
        }
    }
    co_return deleted;
}

QCoro::Task<Either<void>> CollectionRepository::reorder(qint64 id, std::optional<qint64> nextId,
                                                        std::optional<qint64> prevId) {
    const auto remote = m_remote;
    auto reordered = co_await remote->reorderCollection(id, nextId, prevId);
    if (reordered)
        accepted();
    co_return reordered;
}

} // namespace brinka
