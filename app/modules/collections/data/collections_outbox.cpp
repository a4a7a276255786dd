/*
 * Turns queued collection changes into backend calls and hands back, with each result, the
 * database writes that bring the mirror in line. send() picks the call by the entry's kind; apart
 * from adds, the target is first resolved from the device's id to the backend's. The result's
 * outcome tells the outbox whether the change went through, may be retried, was refused or was
 * dropped. Its optional third field is a job on the connection, run after the coroutine has
 * answered. discard() goes the other way: it forgets a row that was never added, or reads the
 * backend's row and puts it back.
 */
#include "modules/collections/data/collections_outbox.h"

#include "core/logging/log_categories.h"

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "modules/collections/data/collections_table.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"

#include <QDebug>
#include <QJsonValue>
#include <QRandomGenerator>

namespace brinka {

namespace {

using Outcome = Outbox::Outcome;
using SendResult = Outbox::SendResult;

// The outbox's targets and its id map use decimal text, so -7 travels as "-7" and comes back
// through toLongLong.
QString idText(qint64 id) {
    return QString::number(id);
}

// A missing key, a null or a string gives nullopt, so a caller can tell "no id" from a number. Ids
// are exact here because newLocalId stays within what a double holds.
std::optional<qint64> optionalId(const QJsonObject& payload, const QString& key) {
    const auto value = payload.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return qint64(value.toDouble());
}

// A missing key or another JSON type gives nullopt; an empty string still counts as a value.
std::optional<QString> optionalText(const QJsonObject& payload, const QString& key) {
    const auto value = payload.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The backend no longer has the row (deleted on another device): an update
// found nothing to return, or the reorder procedure found no row.
bool rowIsGone(const Failure& failure) {
    return failure.code == QLatin1String("PGRST116") || failure.code == QLatin1String("P0002");
}

// The job stays empty: a failed send changes nothing in the mirror, and the failure alone decides
// whether the entry is retried.
SendResult failed(const Failure& failure) {
    return {failure.retryable ? Outcome::Retry : Outcome::Refused, failure.message, {}};
}

QString quoted(const QString& label) {
    return QStringLiteral("\u201C%1\u201D").arg(label);
}

// Writes the backend's row over the device's, unless later changes of the
// row still wait (the row shows those) or the device no longer has it (it
// went with a deleted parent).
void writeAnswered(SqliteConnection& c, const CollectionModel& row, qint64 seq) {
    // Requires an id; sendAdd and sendEdit test for it before they call this.
    const qint64 id = *row.id;
    // write() is an upsert, so without the read it would insert a row again that the device has
    // already removed. `seq` leaves the entry being answered out of the search for waiting
    // changes.
    if (outbox_store::hasOtherEntries(c, idText(id), seq) || !collections_mirror::read(c, id))
        return;
    collections_mirror::write(c, toCompanion(row));
}

} // namespace

// collections_mirror::unsent spells out the same prefix as a literal. Changing one without the
// other would make loads overlook rows with waiting changes.
const QString CollectionsOutbox::kKinds = QStringLiteral("collections.");
const QString CollectionsOutbox::kAdd = QStringLiteral("collections.add");
const QString CollectionsOutbox::kEdit = QStringLiteral("collections.edit");
const QString CollectionsOutbox::kDelete = QStringLiteral("collections.delete");
const QString CollectionsOutbox::kReorder = QStringLiteral("collections.reorder");

CollectionsOutbox::CollectionsOutbox(std::shared_ptr<CollectionRemoteDataSource> remote,
                                     std::shared_ptr<AppDatabase> database)
    : m_remote(std::move(remote)), m_database(std::move(database)) {}

void CollectionsOutbox::registerOn(Outbox& outbox,
                                   std::shared_ptr<CollectionRemoteDataSource> remote,
                                   std::shared_ptr<AppDatabase> database) {
    // Both callbacks share this one sender, which lives as long as either callback does.
    auto sender = std::make_shared<CollectionsOutbox>(std::move(remote), std::move(database));
    outbox.setSender(
        kKinds, [sender](OutboxEntry entry) { return sender->send(std::move(entry)); },
        [sender](OutboxEntry entry) { return sender->discard(std::move(entry)); });
}

// A draw of 0 gives -2, and the largest draw, 2^52 - 2, gives -2^52.
qint64 CollectionsOutbox::newLocalId() {
    // -2 .. -2^52: exact as a JSON (double) number and in QML, where -1
    // stands for "no collection".
    return -qint64(QRandomGenerator::global()->bounded((quint64(1) << 52) - 1) + 2);
}

// The answer has the length and order of `ids`; callers pick their results by position. With -7
// mapped to 42, {-7, 5} gives {42, 5}. An id that comes back negative means the backend has not
// numbered the row.
QCoro::Task<QList<qint64>> CollectionsOutbox::resolve(QList<qint64> ids) {
    // The copy in the coroutine's frame keeps the database alive while the lookup is awaited.
    const auto database = m_database;
    // Named job and task: g++ 12 destroys a temporary argument of an
    // awaited coroutine twice.
    std::function<QList<qint64>(SqliteConnection&)> lookUp = [ids](SqliteConnection& c) {
        QList<qint64> resolved;
        for (qint64 id : ids)
            resolved.append(outbox_store::remoteIdOf(c, idText(id)).toLongLong());
        return resolved;
    };
    auto looking = database->run<QList<qint64>>(std::move(lookUp));
    co_return co_await std::move(looking);
}

// An add goes first and unresolved, since its row has no backend id yet. The other kinds need one:
// a target of "-7" mapped to 42 is sent as 42, while one that stays -7 is dropped without a call.
QCoro::Task<Outbox::SendResult> CollectionsOutbox::send(OutboxEntry entry) {
    if (entry.kind == kAdd)
        co_return co_await sendAdd(std::move(entry));
    auto resolving = resolve({entry.target.toLongLong()});
    const qint64 id = (co_await std::move(resolving)).first();
    // Its add was refused and discarded: the row never reached the backend.
    if (id < 0)
        co_return SendResult{Outcome::Dropped, {}, {}};
    if (entry.kind == kEdit)
        co_return co_await sendEdit(std::move(entry), id);
    if (entry.kind == kDelete)
        co_return co_await sendDelete(std::move(entry), id);
    if (entry.kind == kReorder)
        co_return co_await sendReorder(std::move(entry), id);
    // An unknown kind is refused, not dropped, so the user gets a message instead of silently
    // losing the change.
    co_return SendResult{
        Outcome::Refused, QStringLiteral("This version of Brinka cannot send this change."), {}};
}

// Sends the new row with its parent's id resolved. On success the returned job moves the device's
// row to the backend's id. The client_id from the payload is what lets a repeated send find the
// row that an earlier one created.
QCoro::Task<Outbox::SendResult> CollectionsOutbox::sendAdd(OutboxEntry entry) {
    const auto remote = m_remote;
    const auto database = m_database;
    const qint64 localId = entry.target.toLongLong();
    const QString clientId = entry.payload.value(QStringLiteral("client_id")).toString();
    CollectionModel collection;
    try {
        collection =
            CollectionModel::fromJson(entry.payload.value(QStringLiteral("collection")).toObject());
    } catch (const std::exception& error) {
        co_return SendResult{Outcome::Refused, QString::fromUtf8(error.what()), {}};
    }
    // The device's negative id means nothing to the backend, which numbers the row itself; the
    // creation time is left out of the request as well.
    collection.id = std::nullopt;
    collection.createdAt = std::nullopt;
    collection.position = 0; // the backend puts it after its siblings
    if (collection.parent && collection.parent->id) {
        // The payload holds the parent's id as it was when the change was queued, so it may still
        // be negative although the parent has been numbered since.
        const qint64 localParent = *collection.parent->id;
        auto resolving = resolve({localParent});
        const qint64 parentId = (co_await std::move(resolving)).first();
        if (parentId < 0) {
            // A parent that is still negative has two possible causes, told apart by its row:
            // still in the mirror, its add is outstanding; gone, discard() has forgotten it.
            const auto parentRow = co_await database->run<bool>([parentId](SqliteConnection& c) {
                return collections_mirror::read(c, parentId).has_value();
            });
            if (parentRow) {
                // Its parent's add was refused and waits for the user.
                co_return SendResult{
                    Outcome::Refused,
                    QStringLiteral("%1 waits for its parent %2, which was not saved.")
                        .arg(quoted(collection.name.value_or(QString())),
                             quoted(collection.parent->name.value_or(QString()))),
                    {}};
            }
            // The parent's add was discarded: the row stands at the root now.
            collection.parent = std::nullopt;
            // The trail of names led through the discarded parent, so it goes together with the
            // parent.
            collection.breadCrumb = std::nullopt;
        } else {
            // Only the id is replaced; the parent's other fields stay as the payload has them.
            CollectionModel parent = *collection.parent;
            parent.id = parentId;
            collection.parent = parent;
        }
    }

    auto adding = remote->addCollection(collection, clientId);
    auto added = co_await std::move(adding);
    // 23505 is PostgreSQL's unique violation. It counts as a possible repeat only when there is a
    // client_id to look the row up by; otherwise the error is reported as it is.
    if (!added && added.error().code == QLatin1String("23505") && !clientId.isEmpty()) {
        // An earlier send was applied but its answer lost.
        auto finding = remote->getCollectionByClientId(clientId);
        // Three answers are possible: a failed lookup is reported with its own retry flag, a found
        // row replaces the error as if the add had just succeeded, and no row leaves the 23505
        // error in `added` for the check below.
        const auto found = co_await std::move(finding);
        if (!found)
            co_return failed(found.error());
        if (*found)
            added = **found;
    }
    if (!added)
        co_return failed(added.error());
    const CollectionModel row = *added;
    // Without an id the device's row cannot be mapped or rekeyed, so the add is not counted as
    // sent.
    if (!row.id)
        co_return SendResult{
            Outcome::Retry, QStringLiteral("The backend answered without an id."), {}};
    const qint64 seq = entry.seq;
    // The order matters. With -7 numbered as 42, the map is written first, then rekey moves the
    // row and its references to 42, and only then can writeAnswered find a row under 42; before
    // the rekey it could find none and would write nothing. The captures are copies because the
    // job outlives this coroutine's locals.
    co_return SendResult{Outcome::Sent, {}, [localId, row, seq](SqliteConnection& c) {
                             outbox_store::mapId(c, idText(localId), idText(*row.id));
                             collections_mirror::rekey(c, localId, *row.id);
                             writeAnswered(c, row, seq);
                         }};
}

// Sends just the fields the payload carries; the others go as nullopt. The answered row is then
// written to the mirror, unless writeAnswered holds it back.
QCoro::Task<Outbox::SendResult> CollectionsOutbox::sendEdit(OutboxEntry entry, qint64 id) {
    const auto remote = m_remote;
    const auto& payload = entry.payload;
    // isBool is tested first because toBool gives false for a missing key, which would turn an
    // edit of the name alone into an unpin.
    auto editing =
        remote->editCollection(id, optionalText(payload, QStringLiteral("name")),
                               optionalText(payload, QStringLiteral("icon")),
                               payload.value(QStringLiteral("pinned")).isBool()
                                   ? std::optional(payload.value(QStringLiteral("pinned")).toBool())
                                   : std::nullopt);
    const auto edited = co_await std::move(editing);
    // Retrying cannot help once the row is gone, so the change is dropped with a message and the
    // device's copy goes too, along with the collections below it.
    if (!edited && rowIsGone(edited.error())) {
        co_return SendResult{
            Outcome::Dropped,
            QStringLiteral("%1 was deleted on another device; its change was not saved.")
                .arg(quoted(entry.label)),
            [id](SqliteConnection& c) { collections_mirror::removeWithDescendants(c, id); }};
    }
    if (!edited)
        co_return failed(edited.error());
    const CollectionModel row = *edited;
    const qint64 seq = entry.seq;
    // An answer without an id still counts as sent; it only leaves the mirror as it is.
    co_return SendResult{Outcome::Sent, {}, [row, seq](SqliteConnection& c) {
                             if (row.id)
                                 writeAnswered(c, row, seq);
                         }};
}

// Deletes by resolved id alone; the entry has nothing more to give.
QCoro::Task<Outbox::SendResult> CollectionsOutbox::sendDelete(OutboxEntry, qint64 id) {
    const auto remote = m_remote;
    auto deleting = remote->deleteCollection(id);
    const auto deleted = co_await std::move(deleting);
    // A row that is already gone is what the delete wanted, so that failure counts as success.
    if (!deleted && !rowIsGone(deleted.error()))
        co_return failed(deleted.error());
    // Where the device has already removed the rows, this DELETE matches nothing and changes
    // nothing.
    co_return SendResult{Outcome::Sent, {}, [id](SqliteConnection& c) {
                             collections_mirror::removeWithDescendants(c, id);
                         }};
}

// Passes the neighbours on either side of the row's new place, each one optional, and leaves
// working out the position to the backend.
QCoro::Task<Outbox::SendResult> CollectionsOutbox::sendReorder(OutboxEntry entry, qint64 id) {
    const auto remote = m_remote;
    const auto next = optionalId(entry.payload, QStringLiteral("next_id"));
    const auto prev = optionalId(entry.payload, QStringLiteral("prev_id"));
    // A missing neighbour goes in as 0 to keep the two places fixed: index 0 is next, index 1 is
    // prev.
    auto resolving = resolve({next.value_or(0), prev.value_or(0)});
    const auto neighbours = co_await std::move(resolving);
    // A neighbour the backend never got counts as no neighbour.
    const auto known = [](std::optional<qint64> given, qint64 resolved) {
        // `given` is tested as well as the number, so the 0 that stood in for a missing neighbour
        // cannot pass as an id. With next_id -7 mapped to 42 and no prev_id, the call gets 42 and
        // nullopt.
        return given && resolved > 0 ? std::optional(resolved) : std::nullopt;
    };
    auto reordering =
        remote->reorderCollection(id, known(next, neighbours.at(0)), known(prev, neighbours.at(1)));
    const auto reordered = co_await std::move(reordering);
    // The positions the backend worked out arrive with the next load.
    if (!reordered && !rowIsGone(reordered.error()))
        co_return failed(reordered.error());
    // Also reached when the row is gone from the backend: there is nothing left to order, and the
    // entry need not be tried again.
    co_return SendResult{Outcome::Sent, {}, {}};
}

// Undoes a change on the device. For an add that means forgetting the row; for another kind, the
// backend's current row replaces the device's.
QCoro::Task<void> CollectionsOutbox::discard(OutboxEntry entry) {
    const auto remote = m_remote;
    const auto database = m_database;
    const qint64 target = entry.target.toLongLong();
    if (entry.kind == kAdd) {
        // The row never reached the backend: it goes, with the changes made
        // to it since, and what referred to it no longer does.
        co_await database->run<void>([target](SqliteConnection& c) {
            // One transaction covers both steps, so the queue cannot keep changes for a row that
            // has been forgotten, nor the row stay without its add.
            c.transaction([&] {
                collections_mirror::forget(c, target);
                outbox_store::removeTarget(c, idText(target));
            });
        });
        co_return;
    }
    auto resolving = resolve({target});
    const qint64 id = (co_await std::move(resolving)).first();
    // Still negative: the backend has no row to read back.
    if (id < 0)
        co_return;
    auto fetching = remote->getCollection(id);
    const auto fetched = co_await std::move(fetching);
    if (!fetched) {
        // The next load puts it back.
        qCDebug(lcCollections).noquote()
            << QStringLiteral("Collections: could not read back %1: %2")
                   .arg(idText(id), fetched.error().message);
        co_return;
    }
    const auto row = *fetched;
    const qint64 seq = entry.seq;
    std::function<void(SqliteConnection&)> putBack = [id, row, seq](SqliteConnection& c) {
        c.transaction([&] {
            // Other changes of this row still wait, and the row shows them; putting the backend's
            // version back would hide them. The discarded entry's own `seq` does not count as
            // waiting.
            if (outbox_store::hasOtherEntries(c, idText(id), seq))
                return;
            // The fetch succeeded either way; an empty answer means the backend has no such row,
            // so the device's copy goes with its descendants.
            if (row)
                collections_mirror::write(c, toCompanion(*row));
            else
                collections_mirror::removeWithDescendants(c, id);
        });
    };
    auto puttingBack = database->run<void>(std::move(putBack));
    co_await std::move(puttingBack);
}

} // namespace brinka
