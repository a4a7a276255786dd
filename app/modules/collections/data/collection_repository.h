#pragma once

#include "core/helpers/stop_token.h"
#include "core/networking/failure_model.h"
#include "modules/collections/data/collection_model.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>

namespace brinka {

class AppDatabase;
class CollectionsRepo;

// The single entry point for collection data: the local mirror's rows, the
// backend's lists, and the user's changes, each on the backend first and in
// the mirror once the backend accepted it. A change whose `account` token
// was stopped meanwhile (another account signed in) writes nothing here.
class CollectionRepository {
public:
    // `changes`, when given, moves on the moment the backend accepts a
    // change, before the mirror is written: a load that began earlier can
    // tell its answer may lack it.
    CollectionRepository(std::shared_ptr<CollectionsRepo> remote,
                         std::shared_ptr<AppDatabase> database,
                         std::shared_ptr<quint64> changes = nullptr);

    // ---- the mirror: a read that fails counts as no local data ----------
    QCoro::Task<std::optional<QList<CollectionModel>>> localRoots();
    QCoro::Task<std::optional<QList<CollectionModel>>> localPinned();
    QCoro::Task<std::optional<QList<CollectionModel>>> localChildren(qint64 parentId);
    QCoro::Task<std::optional<CollectionModel>> localCollection(qint64 id);
    // Writes the backend's rows; a failed write is logged (the next load
    // writes again).
    QCoro::Task<void> store(QList<CollectionModel> collections);
    // Removes every row not in `ids` (collections deleted elsewhere).
    QCoro::Task<void> keepOnly(QList<qint64> ids);

    // ---- the backend's lists ----------------------------------------------
    QCoro::Task<Either<QList<CollectionModel>>> fetchAll();
    QCoro::Task<Either<QList<CollectionModel>>> fetchPinned();

    // ---- changes: the backend, then the mirror ----------------------------
    QCoro::Task<Either<CollectionModel>> add(CollectionModel collection, StopToken account);
    QCoro::Task<Either<CollectionModel>> edit(qint64 id, std::optional<QString> name,
                                              std::optional<QString> icon,
                                              std::optional<bool> pinned, StopToken account);
    QCoro::Task<Either<void>> remove(qint64 id, StopToken account);
    // The backend works out the new positions; they reach the mirror with
    // the next load.
    QCoro::Task<Either<void>> reorder(qint64 id, std::optional<qint64> nextId,
                                      std::optional<qint64> prevId);

private:
    // Counts the change the backend accepted and, unless the account was
    // let go, writes the row it answered.
    QCoro::Task<void> mirrorAccepted(const Either<CollectionModel>& answer, StopToken account);
    void accepted() const {
        if (m_changes)
            ++*m_changes;
    }

    std::shared_ptr<CollectionsRepo> m_remote;
    std::shared_ptr<quint64> m_changes;
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace brinka
