#pragma once

#include "core/networking/failure_model.h"
#include "core/services/sync/outbox.h"

#include <QCoroTask>
#include <QList>
#include <memory>

namespace brinka {

class AppDatabase;
class CollectionRemoteDataSource;

// Sends the collection changes of the outbox to the backend, and puts a row
// back as the backend has it when the user discards a refused change.
//
// A row the device made has a negative id until the backend numbers it;
// every id sent (the row, its parent, its neighbours) is resolved to the
// backend's id at the time of sending, so a change made offline on a new
// row reaches the backend once the row's add did.
class CollectionsOutbox {
public:
    // The kinds of the entries, all under kKinds.
    static const QString kKinds;
    static const QString kAdd;
    static const QString kEdit;
    static const QString kDelete;
    static const QString kReorder;

    CollectionsOutbox(std::shared_ptr<CollectionRemoteDataSource> remote,
                      std::shared_ptr<AppDatabase> database);

    QCoro::Task<Outbox::SendResult> send(OutboxEntry entry);
    QCoro::Task<void> discard(OutboxEntry entry);

    // Makes `outbox` send and discard collection changes through a
    // CollectionsOutbox over `remote` and `database`.
    static void registerOn(Outbox& outbox, std::shared_ptr<CollectionRemoteDataSource> remote,
                           std::shared_ptr<AppDatabase> database);

    // A new id for a row the device makes: negative, random within 52 bits,
    // so it never meets a backend id nor, in practice, another device id.
    [[nodiscard]] static qint64 newLocalId();

private:
    QCoro::Task<Outbox::SendResult> sendAdd(OutboxEntry entry);
    QCoro::Task<Outbox::SendResult> sendEdit(OutboxEntry entry, qint64 id);
    QCoro::Task<Outbox::SendResult> sendDelete(OutboxEntry entry, qint64 id);
    QCoro::Task<Outbox::SendResult> sendReorder(OutboxEntry entry, qint64 id);
    // The backend's ids of `ids` (a row not numbered yet keeps its own).
    QCoro::Task<QList<qint64>> resolve(QList<qint64> ids);

    std::shared_ptr<CollectionRemoteDataSource> m_remote;
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace brinka
