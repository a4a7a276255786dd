/*
 * Serves collection lists from a local mirror, refreshes that mirror from the backend, and records
 * the user's changes. Add, edit, remove and reorder each build a body that change() runs in one
 * transaction, writing the mirror and the outbox entry together. Both list refreshes go through
 * refresh(), which notes the unsent rows, asks the backend, stores the answer and reads the mirror
 * back. The counter m_changes links the two sides: local changes, imports and finished outbox
 * entries raise it, and a refresh that sees it move starts over.
 */
#include "modules/collections/data/collection_repository.h"

#include "core/logging/log_categories.h"

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/services/sync/outbox.h"
#include "modules/collections/data/collection_ordering.h"
#include "modules/collections/data/collections_outbox.h"
#include "modules/collections/data/collections_table.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"

#include <QDebug>
#include <QPointer>
#include <QUuid>

namespace brinka {

namespace {

void logLocalError(const char* step, const std::exception& error) {
    qCDebug(lcCollections).noquote()
        << QStringLiteral("Collections: local database %1 failed: %2")
               .arg(QString::fromLatin1(step), QString::fromUtf8(error.what()));
}

// The rows of an already queued local read, as records.
QCoro::Task<std::optional<QList<CollectionModel>>>
asCollections(QCoro::Task<QList<CollectionRow>> rows) {
    // The task is awaited inside the try so that an exception from the read ends here as an absent
    // result. An empty list is different: the read worked and found no rows.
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

// The row's id in the mirror: the backend's once it numbered a row this
// device made (a view may still hold the device's id).
QCoro::Task<qint64> mirrorId(AppDatabase& database, qint64 id) {
    return database.run<qint64>([id](SqliteConnection& c) {
        return outbox_store::remoteIdOf(c, QString::number(id)).toLongLong();
    });
}

} // namespace

// The fallback outbox is built from the member m_database, since the parameter has been moved from
// by then. This relies on m_database being declared before m_outbox in the class.
CollectionRepository::CollectionRepository(std::shared_ptr<CollectionRemoteDataSource> remote,
                                           std::shared_ptr<AppDatabase> database,
                                           std::shared_ptr<Outbox> outbox, QObject* parent)
    : QObject(parent), m_remote(std::move(remote)), m_database(std::move(database)),
      m_outbox(outbox ? std::move(outbox) : std::make_shared<Outbox>(m_database)) {
    // The outbox may hold collection changes of an earlier run: the sender
    // is there before it sends.
    CollectionsOutbox::registerOn(*m_outbox, m_remote, m_database);
    connect(m_outbox.get(), &Outbox::changed, this, &CollectionRepository::outboxChanged);
}

CollectionRepository::~CollectionRepository() = default;

// Finds finished entries by comparing the sequence numbers seen last time with those waiting now.
// If 4 and 5 were waiting and now 5 and 6 are, 4 has left the outbox and the change is announced.
// Going from 4, 5 to 4, 5, 6 is only an append and stays silent.
void CollectionRepository::outboxChanged() {
    QSet<qint64> waiting;
    for (const auto& entry : m_outbox->entries()) {
        if (entry.kind.startsWith(CollectionsOutbox::kKinds))
            waiting.insert(entry.seq);
    }
    const bool finished = !(m_waiting - waiting).isEmpty();
    // Replaced even when nothing finished, so that newly queued entries are known and their later
    // disappearance is noticed.
    m_waiting = std::move(waiting);
    if (!finished)
        return;
    // The counter moves before the signal, so a slot that starts a read in response already sees
    // the new count.
    ++m_changes;
    emit changed();
}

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
    // The copy of the shared pointer lives in the coroutine's frame and keeps the database alive
    // across the awaits, even if the repository is destroyed meanwhile. The other coroutines that
    // take such a copy do it for the same reason.
    const auto database = m_database;
    try {
        // The parent's id is translated first, because a view may still ask with the device's id
        // after the backend has numbered the row.
        const qint64 rowId = co_await mirrorId(*database, parentId);
        auto rows = CollectionsTable(*database).getCollections(rowId);
        co_return co_await asCollections(std::move(rows));
    } catch (const std::exception& error) {
        logLocalError("read", error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<CollectionModel>> CollectionRepository::localCollection(qint64 id) {
    const auto database = m_database;
    try {
        const qint64 rowId = co_await mirrorId(*database, id);
        const auto row = co_await CollectionsTable(*database).getCollectionById(rowId);
        // A row that is not in the mirror and a read that failed both end in the absent result
        // below; only the failure is logged.
        if (row)
            co_return toCollectionModel(*row);
    } catch (const std::exception& error) {
        logLocalError("read", error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QSet<qint64>>> CollectionRepository::unsentRows() {
    const auto database = m_database;
    try {
        // An empty set means that no row has to be held back, while an absent one means that this
        // is unknown. refresh() goes on with the first and gives up on the second.
        co_return co_await CollectionsTable(*database).unsentRows();
    } catch (const std::exception& error) {
        logLocalError("read", error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> CollectionRepository::store(QList<CollectionModel> collections,
                                              QSet<qint64> unsentAtRequest) {
    const auto database = m_database;
    try {
        QList<CollectionsTableCompanion> rows;
        rows.reserve(collections.size());
        for (const auto& collection : collections)
            rows.append(toCompanion(collection));
        // A failure is logged and not passed on, so refresh() continues after it and answers with
        // whatever the mirror holds.
        co_await CollectionsTable(*database).storeFromBackend(std::move(rows),
                                                              std::move(unsentAtRequest));
    } catch (const std::exception& error) {
        logLocalError("write", error);
    }
}

QCoro::Task<void> CollectionRepository::keepOnly(QList<qint64> ids, QSet<qint64> unsentAtRequest) {
    const auto database = m_database;
    try {
        // The ids must come from a complete list of collections. A partial one, such as the pinned
        // rows, would remove the others from the mirror, which is why refreshPinned does not call
        // this.
        co_await CollectionsTable(*database).keepOnlyFromBackend(std::move(ids),
                                                                 std::move(unsentAtRequest));
    } catch (const std::exception& error) {
        logLocalError("prune", error);
    }
}

// Callers hand in named lambdas: g++ 12 destroys the captures of a lambda
// passed as a temporary into an awaited coroutine twice.
template <class Fetch, class Stored>
QCoro::Task<Either<QList<CollectionModel>>>
CollectionRepository::refresh(Fetch fetch, Stored stored, StopToken account) {
    // The account can be stopped while this coroutine is suspended, so the token is checked again
    // after each await, before anything is written or returned for an account that has gone.
    const auto signedOut = [] {
        return left(QStringLiteral("Signed out: the list was not read."));
    };
    // A change sent after the request may be missing from the answer: its
    // row, unsent as the request began, is held back from the answer (the
    // next load brings the backend's row).
    for (;;) {
        // Taken before the first await so that a change begun at any later point of the pass is
        // noticed. If the count is 7 here and an edit raises it to 8 during the request, the pass
        // is dropped and the next one starts from 8.
        const quint64 startedAt = m_changes;
        auto reading = unsentRows();
        // Read before the request goes out. Read afterwards, it could miss a change that the
        // outbox sent in the meantime, and an answer made without that change would overwrite the
        // row.
        const auto unsentAtRequest = co_await std::move(reading);
        if (account.stopped())
            co_return signedOut();
        auto answer = co_await fetch();
        if (account.stopped())
            co_return signedOut();
        // A backend failure ends the refresh with the backend's own error, leaving the mirror
        // untouched. It is tested before the failed local read, so it wins when both went wrong.
        if (!answer)
            co_return std::unexpected(answer.error());
        // Which rows the answer may undo is unknown: the mirror stays.
        if (!unsentAtRequest)
            co_return left(QStringLiteral("The collections could not be read on this device."));
        // Checked before storing, so that an answer which may lack a newer change does not reach
        // the mirror.
        if (m_changes != startedAt)
            continue;
        // A copy is stored because the answer itself is needed once more below, by the callback
        // that prunes or falls back to it.
        QList<CollectionModel> answered = *answer;
        co_await store(std::move(answered), *unsentAtRequest);
        if (account.stopped())
            co_return signedOut();
        auto shown = co_await stored(*answer, *unsentAtRequest);
        if (account.stopped())
            co_return signedOut();
        // A change begun during the store or the read of the mirror may be missing from the list
        // just read. The loop ends only with a pass in which the count stood still, or with one of
        // the error returns.
        if (m_changes != startedAt)
            continue;
        co_return shown;
    }
}

QCoro::Task<Either<QList<CollectionModel>>> CollectionRepository::refreshRoots(StopToken account) {
    auto fetch = [this] { return m_remote->getAllCollections(); };
    // Collections deleted elsewhere must not linger in the mirror.
    auto prune = [this](const QList<CollectionModel>& all,
                        QSet<qint64> unsentAtRequest) -> QCoro::Task<QList<CollectionModel>> {
        QList<qint64> keep;
        for (const auto& collection : all) {
            if (collection.id)
                keep.append(*collection.id);
        }
        // Pruning has to finish before the roots are read, or collections deleted elsewhere would
        // still show in this answer.
        co_await keepOnly(std::move(keep), std::move(unsentAtRequest));
        const auto mirrored = co_await localRoots();
        // If the mirror cannot be read, the roots are taken from the backend's answer and sorted
        // here. That list does not contain changes still waiting in the outbox.
        co_return mirrored
            ? *mirrored
            : collection_ordering::sortedForDisplay(collection_ordering::rootsOf(all));
    };
    co_return co_await refresh(std::move(fetch), std::move(prune), account);
}

QCoro::Task<Either<QList<CollectionModel>>> CollectionRepository::refreshPinned(StopToken account) {
    auto fetch = [this] { return m_remote->getPinnedCollections(); };
    auto mirrored = [this](const QList<CollectionModel>& pinned,
                           QSet<qint64>) -> QCoro::Task<QList<CollectionModel>> {
        const auto local = co_await localPinned();
        // The mirror's rows are preferred because they include pins and edits not yet sent; the
        // backend's answer stands in only when the local read fails.
        co_return local ? *local : pinned;
    };
    co_return co_await refresh(std::move(fetch), std::move(mirrored), account);
}

QCoro::Task<Either<QList<CollectionModel>>> CollectionRepository::backendCollections() {
    return m_remote->getAllCollections();
}

QCoro::Task<Either<QList<CollectionModel>>>
CollectionRepository::addImported(QList<CollectionModel> collections) {
    // The repository may be destroyed while the request or the write is awaited. After the first
    // await its members are touched only if this pointer is still set, and the mirror is reached
    // through the local copy of the database.
    QPointer<CollectionRepository> self(this);
    const auto database = m_database;
    auto adding = m_remote->addCollections(std::move(collections));
    auto stored = co_await std::move(adding);
    // On failure the backend's error goes back as it is, and neither the mirror nor the counter
    // changes.
    if (!stored)
        co_return stored;
    QList<CollectionsTableCompanion> rows;
    rows.reserve(stored->size());
    for (const auto& collection : *stored)
        rows.append(toCompanion(collection));
    try {
        co_await CollectionsTable(*database).upsertCollections(std::move(rows));
    } catch (const std::exception& error) {
        // The backend has them: the next load brings them to the mirror.
        logLocalError("write", error);
    }
    // An import does not pass through the outbox, so outboxChanged will not report it; the count
    // and the signal are raised here instead. This happens even if the mirror write failed, and it
    // makes a refresh in progress ask the backend again.
    if (self) {
        ++m_changes;
        emit changed();
    }
    co_return stored;
}

template <class T>
QCoro::Task<Either<T>> CollectionRepository::change(std::function<T(SqliteConnection&)> body,
                                                    StopToken account) {
    // Nothing after the await uses the repository's members, so a change already queued can finish
    // and wake the outbox after the repository is gone.
    const auto database = m_database;
    const auto outbox = m_outbox;
    // The token is checked once, before the write is queued. An account stopped after this point
    // does not take the write back.
    if (account.stopped())
        co_return left(QStringLiteral("Signed out: the change was not saved."));
    // Before the write is queued: a mirror read queued earlier lacks it.
    ++m_changes;
    try {
        // The body is captured by value because it runs later, on the database thread. The
        // transaction's callback returns nothing, so the result is carried out through an
        // optional, which also spares T a default constructor.
        auto run = [body](SqliteConnection& c) {
            std::optional<T> result;
            c.transaction([&] { result = body(c); });
            return std::move(*result);
        };
        T result = co_await database->run<T>(std::move(run));
        // Called after the transaction has ended, so the outbox finds the new entry when it looks.
        // It is also called when the body queued nothing, as when an edit finds no row.
        outbox->appended(); // sent in the background
        co_return result;
    } catch (const std::exception& error) {
        logLocalError("change", error);
        co_return left(QStringLiteral("The change could not be saved on this device: %1")
                           .arg(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<Either<CollectionModel>> CollectionRepository::add(CollectionModel collection,
                                                               StopToken account) {
    // The backend's rule: any name but an empty one, kept as typed.
    if (!collection.name || collection.name->isEmpty())
        co_return left(QStringLiteral("A collection needs a name."));
    // The id is made before the body is built, so the mirror row, the outbox entry and the
    // returned record all carry the same one.
    const qint64 id = CollectionsOutbox::newLocalId();
    const QString clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::function<CollectionModel(SqliteConnection&)> body = [collection, id,
                                                              clientId](SqliteConnection& c) {
        CollectionModel row = collection;
        row.id = id;
        // A new collection is stored without children, whatever the caller's record carried.
        row.children = std::nullopt;
        std::optional<qint64> parentId;
        if (row.parent && row.parent->id) {
            // The parent may have been made on this device and numbered since the caller read it,
            // so its id is translated inside the transaction that uses it.
            parentId = outbox_store::remoteIdOf(c, QString::number(*row.parent->id)).toLongLong();
            CollectionModel parent = *row.parent;
            // The mirror's row is newer than the copy the caller holds, for instance after a
            // rename. The caller's copy is kept only when the mirror has no such row.
            if (const auto stored = collections_mirror::read(c, *parentId))
                parent = toCollectionModel(*stored);
            // Embedded one level deep, as the backend does.
            parent.id = parentId;
            parent.parent = std::nullopt;
            parent.children = std::nullopt;
            row.parent = parent;
        }
        // Must follow the parent's replacement above, because the breadcrumb is built from the row
        // as it then stands.
        row.breadCrumb = CollectionRemoteDataSource::breadCrumbFor(row);
        // With no parent, parentId is absent and the position is asked for among the roots.
        row.position = collections_mirror::nextPosition(c, parentId);
        // Cut to whole seconds: a collection made at 12:00:05.750 is stored as 12:00:05.
        row.createdAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        collections_mirror::write(c, toCompanion(row));
        OutboxEntry entry;
        entry.kind = CollectionsOutbox::kAdd;
        entry.target = QString::number(id);
        entry.label = row.name.value_or(QString());
        // Built from the finished row, so the entry holds the same parent, breadcrumb, position
        // and time as the mirror.
        entry.payload = {{QStringLiteral("collection"), row.toLocalJson()},
                         {QStringLiteral("client_id"), clientId}};
        outbox_store::append(c, entry);
        return row;
    };
    co_return co_await change(std::move(body), account);
}

QCoro::Task<Either<CollectionModel>>
CollectionRepository::edit(qint64 id, std::optional<QString> name, std::optional<QString> icon,
                           std::optional<bool> pinned, StopToken account) {
    // Tests whether values were given, not what they are: pinned set to false is a change and
    // passes, as does an empty icon.
    if (!name && !icon && !pinned)
        co_return left(QStringLiteral("Nothing to change."));
    // Trimming serves the test only. A name of blanks is refused, while " Books " is stored and
    // sent with its spaces.
    if (name && name->trimmed().isEmpty())
        co_return left(QStringLiteral("A collection needs a name."));
    // The body answers an optional so that a missing row can be told from a database failure. In
    // that case it returns before any write, leaving both mirror and outbox as they were.
    std::function<std::optional<CollectionModel>(SqliteConnection&)> body =
        [id, name, icon, pinned](SqliteConnection& c) -> std::optional<CollectionModel> {
        const qint64 rowId = outbox_store::remoteIdOf(c, QString::number(id)).toLongLong();
        const auto stored = collections_mirror::read(c, rowId);
        if (!stored)
            return std::nullopt;
        CollectionModel row = toCollectionModel(*stored);
        // Holds just the fields given, so an edit of the icon does not send a name or a pin along
        // with it.
        QJsonObject payload;
        if (name) {
            row.name = name;
            payload.insert(QStringLiteral("name"), *name);
        }
        if (icon) {
            row.icon = icon;
            payload.insert(QStringLiteral("icon"), *icon);
        }
        if (pinned) {
            row.pinned = *pinned;
            payload.insert(QStringLiteral("pinned"), *pinned);
        }
        collections_mirror::write(c, toCompanion(row));
        OutboxEntry entry;
        entry.kind = CollectionsOutbox::kEdit;
        // The entry targets the translated id, which is still the device's own if the backend has
        // not numbered the row.
        entry.target = QString::number(rowId);
        entry.label = row.name.value_or(QString());
        entry.payload = payload;
        outbox_store::append(c, entry);
        return row;
    };
    // The result has two layers: the outer one fails when the database did, the inner one is
    // absent when the row was not found. The final return unwraps both.
    const auto edited = co_await change(std::move(body), account);
    if (!edited)
        co_return std::unexpected(edited.error());
    if (!*edited)
        co_return left(QStringLiteral("This collection is no longer on this device."));
    co_return **edited;
}

QCoro::Task<Either<void>> CollectionRepository::remove(qint64 id, StopToken account) {
    // The bool carries no information; change() needs a value type to return, and the caller
    // receives an empty success.
    std::function<bool(SqliteConnection&)> body = [id](SqliteConnection& c) {
        const qint64 rowId = outbox_store::remoteIdOf(c, QString::number(id)).toLongLong();
        OutboxEntry entry;
        entry.kind = CollectionsOutbox::kDelete;
        entry.target = QString::number(rowId);
        // The label has to be read before the removal, while the name can still be found.
        if (const auto stored = collections_mirror::read(c, rowId))
            entry.label = stored->name.value_or(QString());
        collections_mirror::removeWithDescendants(c, rowId);
        // Queued even if the mirror has no such row, so the deletion still goes to the outbox. One
        // entry stands for the whole subtree, naming only its top row.
        outbox_store::append(c, entry);
        return true;
    };
    const auto removed = co_await change(std::move(body), account);
    if (!removed)
        co_return std::unexpected(removed.error());
    co_return Either<void>();
}

QCoro::Task<Either<void>> CollectionRepository::reorder(qint64 id, std::optional<qint64> nextId,
                                                        std::optional<qint64> prevId,
                                                        StopToken account) {
    std::function<bool(SqliteConnection&)> body = [id, nextId, prevId](SqliteConnection& c) {
        const auto resolved = [&](std::optional<qint64> given) -> std::optional<qint64> {
            if (!given)
                return std::nullopt;
            return outbox_store::remoteIdOf(c, QString::number(*given)).toLongLong();
        };
        // Safe to dereference, since resolved() is absent only for an absent input and id is
        // always given.
        const qint64 rowId = *resolved(id);
        const auto next = resolved(nextId);
        const auto prev = resolved(prevId);
        OutboxEntry entry;
        entry.kind = CollectionsOutbox::kReorder;
        entry.target = QString::number(rowId);
        // A neighbour that was not given is left out of the payload. One that was given is sent
        // even if the local placement below ignores it.
        if (next)
            entry.payload.insert(QStringLiteral("next_id"), *next);
        if (prev)
            entry.payload.insert(QStringLiteral("prev_id"), *prev);
        if (const auto row = collections_mirror::read(c, rowId)) {
            entry.label = row->name.value_or(QString());
            // The backend's rule: between both neighbours, or one step past
            // the only one; a neighbour elsewhere in the tree does not count.
            const auto positionOf = [&](std::optional<qint64> neighbour) -> std::optional<double> {
                // Compared after translation, so a device id and a backend id for the same row are
                // recognised as one. A row cannot be its own neighbour.
                if (!neighbour || *neighbour == rowId)
                    return std::nullopt;
                const auto other = collections_mirror::read(c, *neighbour);
                if (!other || other->parentId != row->parentId)
                    return std::nullopt;
                return other->position;
            };
            const auto before = positionOf(prev);
            const auto after = positionOf(next);
            // Between neighbours at 2 and 3 the row gets 2.5; after a lone one at 5 it gets 6;
            // before a lone one at 1 it gets 0. If neither counts, the stored position stays and
            // the entry is still queued.
            std::optional<double> position;
            if (before && after)
                position = (*before + *after) / 2;
            else if (before)
                position = *before + 1;
            else if (after)
                position = *after - 1;
            if (position) {
                // Carries just the id and the position, unlike the full rows written by add and
                // edit.
                CollectionsTableCompanion placed;
                placed.id = rowId;
                placed.position = *position;
                collections_mirror::write(c, placed);
            }
        }
        outbox_store::append(c, entry);
        return true;
    };
    const auto reordered = co_await change(std::move(body), account);
    if (!reordered)
        co_return std::unexpected(reordered.error());
    co_return Either<void>();
}

} // namespace brinka
