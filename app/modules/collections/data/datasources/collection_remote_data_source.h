#pragma once

#include "core/networking/failure_model.h"
#include "modules/collections/data/collection_model.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>

namespace brinka {

class SupabaseClient;

// The only code that talks to the backend's "collections" table and its
// reorder procedure. Every operation returns a Failure instead of throwing.
// The operations are virtual so that tests of the state holder can script them.
class CollectionRemoteDataSource {
public:
    explicit CollectionRemoteDataSource(std::shared_ptr<SupabaseClient> client);
    virtual ~CollectionRemoteDataSource();
    CollectionRemoteDataSource(const CollectionRemoteDataSource&) = delete;
    CollectionRemoteDataSource& operator=(const CollectionRemoteDataSource&) = delete;

    // All of the signed-in user's collections, pinned first, then by position.
    virtual QCoro::Task<Either<QList<CollectionModel>>> getAllCollections();
    // The pinned collections at every depth, by position.
    virtual QCoro::Task<Either<QList<CollectionModel>>> getPinnedCollections();
    // Inserts a new collection (its breadcrumb filled in from its parent) and
    // returns the stored row. `clientId`, the device's name for a row it
    // made, makes a repeated insert fail with "23505" instead of adding the
    // row twice.
    virtual QCoro::Task<Either<CollectionModel>>
    addCollection(CollectionModel collection, std::optional<QString> clientId = std::nullopt);
    // The row with that id, or the one the device made as `clientId`;
    // nothing when the backend has no such row (of this user).
    virtual QCoro::Task<Either<std::optional<CollectionModel>>> getCollection(qint64 id);
    virtual QCoro::Task<Either<std::optional<CollectionModel>>>
    getCollectionByClientId(QString clientId);
    // Inserts many in one request, each with its breadcrumb; the stored rows
    // in the order given. Every one needs a name.
    QCoro::Task<Either<QList<CollectionModel>>> addCollections(QList<CollectionModel> collections);
    // Changes only the values given and returns the stored row.
    virtual QCoro::Task<Either<CollectionModel>>
    editCollection(qint64 id, std::optional<QString> name = std::nullopt,
                   std::optional<QString> icon = std::nullopt,
                   std::optional<bool> pinned = std::nullopt);
    virtual QCoro::Task<Either<void>> deleteCollection(qint64 id);
    // Places the collection between `prevId` and `nextId` (either absent at an
    // end of the list); the backend works out the new position.
    virtual QCoro::Task<Either<void>>
    reorderCollection(qint64 id, std::optional<qint64> nextId = std::nullopt,
                      std::optional<qint64> prevId = std::nullopt);

    // The breadcrumb a new collection is inserted with: its parent's breadcrumb
    // (or the parent's name when it has none) followed by its own name; a root
    // keeps whatever it has.
    [[nodiscard]] static std::optional<QStringList>
    breadCrumbFor(const CollectionModel& collection);

    // The select list that embeds the parent row under "parent".
    static const QString selectWithParent;

    // Rows asked for per page of a read.
    static constexpr int kPageSize = 1000;

private:
    // Every row of the user (or only the pinned ones), read in keyset pages.
    QCoro::Task<QList<CollectionModel>> readAllPages(bool pinnedOnly);
    QCoro::Task<Either<std::optional<CollectionModel>>> findOne(QString column, QString value);

    std::shared_ptr<SupabaseClient> m_client;
};

} // namespace brinka
