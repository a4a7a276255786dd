#pragma once

#include "core/helpers/stop_token.h"
#include "core/networking/failure_model.h"
#include "modules/collections/data/collection_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace brinka {

class AppDatabase;
class CollectionRemoteDataSource;
class Outbox;
class SqliteConnection;

// The one door to collection data: the local mirror's rows, the backend's
// lists, and the user's changes. The shell makes one and hands it to
// whoever needs it. A change is written to the mirror together with its
// outbox entry in one transaction and shows at once; the outbox sends it
// when the backend can be reached (see CollectionsOutbox, which this
// registers on the outbox once). A change whose `account` token was stopped
// meanwhile (another account signed in) writes nothing.
class CollectionRepository : public QObject {
    Q_OBJECT
public:
    // Without an outbox the repository keeps one of its own.
    CollectionRepository(std::shared_ptr<CollectionRemoteDataSource> remote,
                         std::shared_ptr<AppDatabase> database,
                         std::shared_ptr<Outbox> outbox = nullptr, QObject* parent = nullptr);
    ~CollectionRepository() override;

    [[nodiscard]] Outbox& outbox() const { return *m_outbox; }

    // Moves on at every change begun here (before its write is queued) and
    // every collection change the outbox finished with: a read of the mirror
    // that began before may lack it.
    [[nodiscard]] quint64 changeCount() const { return m_changes; }

    // ---- the mirror: a read that fails counts as no local data ----------
    QCoro::Task<std::optional<QList<CollectionModel>>> localRoots();
    QCoro::Task<std::optional<QList<CollectionModel>>> localPinned();
    QCoro::Task<std::optional<QList<CollectionModel>>> localChildren(qint64 parentId);
    QCoro::Task<std::optional<CollectionModel>> localCollection(qint64 id);
    // Writes the backend's rows, except those with changes not yet sent,
    // now or as the request began (`unsentAtRequest`); a failed write is
    // logged (the next load writes again).
    QCoro::Task<void> store(QList<CollectionModel> collections, QSet<qint64> unsentAtRequest);

    // ---- the backend's lists, through the mirror --------------------------
    // Asks the backend for every collection, stores the answer (collections
    // deleted elsewhere leave the mirror) and answers the mirror's roots:
    // the backend's rows with the changes not yet sent. A change begun while
    // the request ran may be missing from the answer: the backend is asked
    // again. Nothing is written once `account` is stopped.
    QCoro::Task<Either<QList<CollectionModel>>> refreshRoots(StopToken account);
    // The same for the pinned collections (nothing is pruned: the answer
    // holds only the pinned rows).
    QCoro::Task<Either<QList<CollectionModel>>> refreshPinned(StopToken account);

    // ---- an import: its folders straight to the backend ------------------
    // Every collection as the backend has it now (nothing is stored).
    QCoro::Task<Either<QList<CollectionModel>>> backendCollections();
    // Makes the collections on the backend in one request (each with its
    // breadcrumb) and writes the stored rows to the mirror; the stored rows
    // in the order given.
    QCoro::Task<Either<QList<CollectionModel>>> addImported(QList<CollectionModel> collections);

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

signals:
    // The outbox finished with a collection change (sent, merged or
    // dropped), or an import made collections: what shows is read again
    // from the mirror.
    void changed();

private:
    // Runs `change` in one transaction on the database thread, then asks
    // the outbox to send. A local failure comes back as a Failure.
    template <class T>
    QCoro::Task<Either<T>> change(std::function<T(SqliteConnection&)> change, StopToken account);
    // A list's refresh, written once: `fetch` asks the backend, `stored`
    // reads what shows once the answer is stored.
    template <class Fetch, class Stored>
    QCoro::Task<Either<QList<CollectionModel>>> refresh(Fetch fetch, Stored stored,
                                                        StopToken account);
    // The rows with changes not yet sent, read before a load's request:
    // the outbox may send those changes after the backend answered it.
    // Absent when the read failed.
    QCoro::Task<std::optional<QSet<qint64>>> unsentRows();
    // Removes every row not in `ids` (collections deleted elsewhere), except
    // those with changes not yet sent, now or as the request began.
    QCoro::Task<void> keepOnly(QList<qint64> ids, QSet<qint64> unsentAtRequest);
    void outboxChanged();

    std::shared_ptr<CollectionRemoteDataSource> m_remote;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<Outbox> m_outbox;
    quint64 m_changes = 0;
    // The collection entries of the outbox last seen.
    QSet<qint64> m_waiting;
};

} // namespace brinka
