#pragma once

#include "core/helpers/stop_token.h"
#include "core/networking/failure_model.h"
#include "modules/collections/data/collection_model.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace brinka {

class AppDatabase;
class CollectionsRepo;
class Outbox;
class SqliteConnection;

// The single entry point for collection data: the local mirror's rows, the
// backend's lists, and the user's changes. A change is written to the
// mirror together with its outbox entry in one transaction and shows at
// once; the outbox sends it when the backend can be reached (see
// CollectionsOutbox, which this registers on the outbox). A change whose
// `account` token was stopped meanwhile (another account signed in) writes
// nothing.
class CollectionRepository {
public:
    // `changes`, when given, moves on at every change begun, before its
    // write is queued: a load that began earlier can tell its answer may
    // lack it, and that a read of the mirror it queued before may too.
    CollectionRepository(std::shared_ptr<CollectionsRepo> remote,
                         std::shared_ptr<AppDatabase> database, std::shared_ptr<Outbox> outbox,
                         std::shared_ptr<quint64> changes = nullptr);

    // ---- the mirror: a read that fails counts as no local data ----------
    QCoro::Task<std::optional<QList<CollectionModel>>> localRoots();
    QCoro::Task<std::optional<QList<CollectionModel>>> localPinned();
    QCoro::Task<std::optional<QList<CollectionModel>>> localChildren(qint64 parentId);
    QCoro::Task<std::optional<CollectionModel>> localCollection(qint64 id);
    // The rows with changes not yet sent, read before a load's request:
    // the outbox may send those changes after the backend answered it.
    // Absent when the read failed.
    QCoro::Task<std::optional<QSet<qint64>>> unsentRows();
    // Writes the backend's rows, except those with changes not yet sent,
    // now or as the request began (`unsentAtRequest`); a failed write is
    // logged (the next load writes again).
    QCoro::Task<void> store(QList<CollectionModel> collections, QSet<qint64> unsentAtRequest);
    // Removes every row not in `ids` (collections deleted elsewhere), except
    // those with changes not yet sent, now or as the request began.
    QCoro::Task<void> keepOnly(QList<qint64> ids, QSet<qint64> unsentAtRequest);

    // ---- the backend's lists ----------------------------------------------
    QCoro::Task<Either<QList<CollectionModel>>> fetchAll();
    QCoro::Task<Either<QList<CollectionModel>>> fetchPinned();

    // ---- changes: the mirror and the outbox, sent later ------------------
    // Each answers the row as the mirror now has it; only a failure of the
    // local database (or a change that cannot apply) fails it. Ids may be
    // the device's own (negative) even after the backend numbered the row.
    // A new collection gets a device id until the backend numbers it.
    QCoro::Task<Either<CollectionModel>> add(CollectionModel collection, StopToken account);
    QCoro::Task<Either<CollectionModel>> edit(qint64 id, std::optional<QString> name,
                                              std::optional<QString> icon,
                                              std::optional<bool> pinned, StopToken account);
    // Deletes the row and the rows under it, as the backend does.
    QCoro::Task<Either<void>> remove(qint64 id, StopToken account);
    // Places the row between its neighbours as the backend will; the
    // backend's positions come with the next load after the send.
    QCoro::Task<Either<void>> reorder(qint64 id, std::optional<qint64> nextId,
                                      std::optional<qint64> prevId, StopToken account);

private:
    // Runs `change` in one transaction on the database thread, then asks
    // the outbox to send. A local failure comes back as a Failure.
    template <class T>
    QCoro::Task<Either<T>> change(std::function<T(SqliteConnection&)> change, StopToken account);

    std::shared_ptr<CollectionsRepo> m_remote;
    std::shared_ptr<quint64> m_changes;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<Outbox> m_outbox;
};

} // namespace brinka
