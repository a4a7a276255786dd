#include "modules/items/data/items_outbox.h"

#include "core/database/sqlite_connection.h"
#include "core/helpers/json_read.h"
#include "core/services/files_service/data/waiting_uploads.h"
#include "modules/collections/data/collections_table.h"
#include "modules/items/data/items_table.h"

#include <QJsonArray>

namespace brinka {

namespace {

using Outcome = Outbox::Outcome;
using SendResult = Outbox::SendResult;

// Carries no write function, so a failed send leaves the mirror as it is.
SendResult failedWith(const Failure& failure) {
    return {failure.retryable ? Outcome::Retry : Outcome::Refused, failure.message, {}};
}

// A row the backend numbered; the device's own ids are UUIDs (items) or
// negative (collections).
bool isBackendId(const QString& id) {
    // The flag is set only when the whole text is a number: "42" passes, while a UUID, "-3" and
    // "0" do not.
    bool number = false;
    const qint64 value = id.toLongLong(&number);
    return number && value > 0;
}

QString deletedElsewhere(const QString& label) {
    return label.isEmpty()
               ? QStringLiteral("An item was deleted on another device; your change to it was "
                                "not kept.")
               : QStringLiteral("\u201c%1\u201d was deleted on another device; your change to "
                                "it was not kept.")
                     .arg(label);
}

// Writes the backend's rows, except rows with further changes of this device
// still waiting (they keep showing those until they are sent too).
std::function<void(SqliteConnection&)> storeAnswer(QList<ItemModel> rows, qint64 seq) {
    // Prepared now and captured by value, because the returned function runs after the handler
    // that made it has ended. Rows without an id or marked deleted are left out: this function
    // neither writes nor removes them.
    QList<ItemsTableCompanion> companions;
    for (const auto& row : rows) {
        if (row.id && !row.deletedAt)
            companions.append(toCompanion(row));
    }
    return [companions, seq](SqliteConnection& c) {
        QList<ItemsTableCompanion> kept;
        for (const auto& row : companions) {
            // Asked when the write runs, not when the answer came, so a change the user made
            // during the call is seen too. `seq` is the entry being sent, which must not count as
            // a further change of its own row.
            if (!outbox_store::hasOtherEntries(c, row.id.value(), seq))
                kept.append(row);
        }
        ItemsTable::writeRows(c, kept);
    };
}

const QString kParentId = QStringLiteral("parent_id");
const QString kLostCollection = QStringLiteral("lost_collection");

// Where the change puts its links: the object of its payload holding
// "parent_id" (none for a change that puts no link anywhere).
QString parentHolder(const QString& kind) {
    if (kind == item_changes::kAdd)
        return QStringLiteral("row");
    if (kind == item_changes::kEdit)
        return QStringLiteral("fields");
    return {};
}

// The user is told of a change sent to Unsorted once it is sent.
std::optional<Outbox::Notice> noticeOf(const QJsonObject& payload) {
    const QJsonObject lost = payload.value(kLostCollection).toObject();
    if (lost.isEmpty())
        return std::nullopt;
    const QString name = lost.value(QStringLiteral("name")).toString();
    const int links = lost.value(QStringLiteral("links")).toInt();
    if (name.isEmpty())
        return Outbox::Notice{QStringLiteral("unnamed_collection_gone_links_unsorted"), {}, links};
    return Outbox::Notice{QStringLiteral("collection_gone_links_unsorted"), {name}, links};
}

// The collection `id` is no longer on the backend (deleted on another
// device): every item change waiting to put links in it puts them in
// Unsorted, and the mirror's links in it are in Unsorted, as the backend's
// are. The entry `seq` keeps what to tell: the collection's name as the
// device knew it and how many links the waiting changes put there.
QJsonObject moveOutOfLostCollection(SqliteConnection& c, qint64 id, qint64 seq) {
    QString name;
    if (const auto row = collections_mirror::read(c, id))
        name = row->name.value_or(QString());
    if (name.isEmpty()) {
        // A load of the collections removed it already; the links' copies
        // still name it.
        auto& named = c.prepare(
            QStringLiteral("SELECT json_extract(collection_json, '$.name') FROM items_table WHERE "
                           "collection_id = ? AND json_valid(collection_json) AND "
                           "json_extract(collection_json, '$.name') IS NOT NULL LIMIT 1"));
        named.bindInt(1, id);
        if (named.step())
            name = named.textAt(0);
        named.reset();
    }
    const auto namesLost = [&](const QJsonValue& parent) {
        return parent.isDouble() &&
               outbox_store::remoteIdOf(c, QString::number(parent.toVariant().toLongLong()))
                       .toLongLong() == id;
    };
    QSet<QString> links;
    std::optional<QJsonObject> ownPayload;
    for (auto entry : outbox_store::entries(c)) {
        const QString holder = parentHolder(entry.kind);
        QStringList moved;
        if (!holder.isEmpty()) {
            QJsonObject part = entry.payload.value(holder).toObject();
            if (namesLost(part.value(kParentId))) {
                part.insert(kParentId, QJsonValue::Null);
                entry.payload.insert(holder, part);
                moved.append(entry.target);
            }
        } else if (entry.kind == item_changes::kMoveMany &&
                   namesLost(entry.payload.value(kParentId))) {
            entry.payload.insert(kParentId, QJsonValue::Null);
            moved =
                json::optStringList(entry.payload, QStringLiteral("ids")).value_or(QStringList());
        }
        for (const auto& link : moved)
            links.insert(outbox_store::remoteIdOf(c, link));
        if (entry.seq == seq)
            ownPayload = entry.payload;
        else if (!moved.isEmpty())
            outbox_store::setPayload(c, entry.seq, entry.payload);
    }
    if (!ownPayload)
        return {}; // discarded meanwhile
    QJsonObject lost{{QStringLiteral("links"), int(links.size())}};
    if (!name.isEmpty())
        lost.insert(QStringLiteral("name"), name);
    ownPayload->insert(kLostCollection, lost);
    outbox_store::setPayload(c, seq, *ownPayload);
    auto& unsorted = c.prepare(
        QStringLiteral("UPDATE items_table SET collection_id = NULL, collection_json = NULL WHERE "
                       "collection_id = ?"));
    unsorted.bindInt(1, id);
    unsorted.run();
    return *ownPayload;
}

// 0 and false are not empty: they are values a user can have set.
bool isEmptyValue(const QJsonValue& value) {
    return value.isNull() || value.isUndefined() ||
           (value.isString() && value.toString().isEmpty()) ||
           (value.isArray() && value.toArray().isEmpty());
}

} // namespace

ItemsOutbox::ItemsOutbox(std::shared_ptr<ItemRemoteDataSource> remote,
                         std::shared_ptr<ItemLocalDataSource> local)
    : m_remote(std::move(remote)), m_local(std::move(local)) {}

bool ItemsOutbox::sameValue(const QJsonValue& a, const QJsonValue& b) {
    // Null, a missing key, "" and [] count as one value, so a form that sends "" for a field
    // stored as null has changed nothing.
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    // Compares the whole part and the text, so the number 5 equals the text "5", while 1.5 and 1.7
    // differ by their text even where they round to the same whole number.
    if (a.isDouble() || b.isDouble())
        return a.toVariant().toLongLong() == b.toVariant().toLongLong() &&
               a.toVariant().toString() == b.toVariant().toString();
    return a == b;
}

// A three-way merge, field by field. With base "A" and mine "B": theirs "A" applies "B", theirs
// "B" needs nothing, and theirs "C" is a conflict. Only fields in `mine` are looked at, so what
// else changed on the row stays as it is.
EditMerge ItemsOutbox::merge(const QString& itemId, const QJsonObject& mine,
                             const QJsonObject& base, const QJsonObject& theirs, bool mineNewer) {
    EditMerge merged;
    for (auto field = mine.begin(); field != mine.end(); ++field) {
        const QJsonValue value = field.value();
        const QJsonValue other = theirs.value(field.key());
        // Has to come first: a field only the other device changed would otherwise end up as a
        // conflict below.
        if (sameValue(value, base.value(field.key())))
            continue; // this device did not change it (a form sends every field)
        if (sameValue(other, value))
            continue; // the row has it already (this edit's own answer was lost)
        if (sameValue(other, base.value(field.key()))) {
            merged.apply.insert(field.key(), value); // only this device changed it
            continue;
        }
        // Noted whichever side wins, with both values; `mineNewer` decides only which of them the
        // row shows.
        merged.conflicts.append({itemId, field.key(), value, other});
        if (mineNewer)
            merged.apply.insert(field.key(), value);
    }
    return merged;
}

QDateTime ItemsOutbox::editTimeOf(const OutboxEntry& entry) const {
    // A change kept from before edits carried their time: when it was made,
    // on the device's clock.
    ItemRemoteDataSource::EditTime time{entry.createdAt, false};
    const QJsonValue recorded = entry.payload.value(QStringLiteral("edited_at"));
    if (const QDateTime at = json::parseIsoDate(recorded.toString()); at.isValid())
        time = {at, !entry.payload.value(QStringLiteral("edited_on_device_clock")).toBool()};
    return m_remote->onBackendClock(time);
}

// Swaps device ids for backend ids and leaves out those the backend has not numbered. The result
// can be shorter than `ids`, so the two lists must not be matched by position.
QCoro::Task<QStringList> ItemsOutbox::resolved(QStringList ids) {
    // A copy held by the coroutine itself keeps the data source alive until the awaited job has
    // ended.
    const auto local = m_local;
    // A named job: g++ 12 destroys a temporary in an awaited expression twice.
    const std::function<QStringList(SqliteConnection&)> lookUp = [ids](SqliteConnection& c) {
        QStringList backendIds;
        for (const auto& id : ids) {
            const QString resolvedId = outbox_store::remoteIdOf(c, id);
            if (isBackendId(resolvedId))
                backendIds.append(resolvedId);
        }
        return backendIds;
    };
    co_return co_await local->database()->run<QStringList>(lookUp);
}

// Gives the collection's backend number, or null for Unsorted: a collection made here as -3 and
// since numbered 17 comes back as 17.
QCoro::Task<QJsonValue> ItemsOutbox::resolvedParent(QJsonValue parentId) {
    if (parentId.isNull() || parentId.isUndefined())
        co_return QJsonValue(QJsonValue::Null);
    QStringList asked{QString::number(parentId.toVariant().toLongLong())};
    const QStringList found = co_await resolved(std::move(asked));
    // A collection the backend never took (refused and discarded): the item
    // goes to Unsorted rather than nowhere.
    if (found.isEmpty())
        co_return QJsonValue(QJsonValue::Null);
    co_return QJsonValue(found.first().toLongLong());
}

QCoro::Task<Either<std::optional<Outbox::Notice>>>
ItemsOutbox::lostCollection(Failure refusal, QJsonValue parent, qint64 seq) {
    // Row-level security turns away a collection that is not the user's;
    // one deleted between the check and the write breaks the reference.
    const bool refusedCollection =
        refusal.code == QLatin1String("42501") || refusal.code == QLatin1String("23503");
    if (!refusedCollection || !parent.isDouble())
        co_return std::nullopt;
    const qint64 id = parent.toVariant().toLongLong();
    const auto remote = m_remote;
    const auto local = m_local;
    const auto kept = co_await remote->hasCollection(id);
    if (!kept)
        co_return std::unexpected(kept.error());
    if (*kept)
        co_return std::nullopt; // refused for another reason
    const std::function<QJsonObject(SqliteConnection&)> rewrite = [id, seq](SqliteConnection& c) {
        QJsonObject payload;
        c.transaction([&] { payload = moveOutOfLostCollection(c, id, seq); });
        return payload;
    };
    const QJsonObject payload = co_await local->database()->run<QJsonObject>(rewrite);
    co_return noticeOf(payload);
}

// Replaces a waiting image in `row` by the path it is stored under. False means the upload failed
// and `failure` is set; the callers then end the send before the row itself goes out. `row` and
// `failure` are references, so they must outlive the awaited call.
QCoro::Task<bool> ItemsOutbox::storeWaitingImage(QJsonObject& row,
                                                 std::optional<Failure>& failure) {
    const QString key = QStringLiteral("thumbnail_url");
    const QString fileUrl = row.value(key).toString();
    if (!waiting_uploads::isWaiting(fileUrl))
        co_return true;
    const auto local = m_local;
    const auto remote = m_remote;
    // Stored by an earlier send whose change did not go through.
    const std::function<QString(SqliteConnection&)> lookUp = [fileUrl](SqliteConnection& c) {
        return outbox_store::remoteIdOf(c, fileUrl);
    };
    QString path = co_await local->database()->run<QString>(lookUp);
    // Getting the same url back means no stored path is known yet, so the file is uploaded now.
    if (path == fileUrl) {
        const auto stored = co_await remote->storeWaitingImage(fileUrl);
        if (!stored) {
            failure = stored.error();
            co_return false;
        }
        path = *stored;
        if (!path.isEmpty()) {
            // Remembered before the change itself is sent: if that send fails, the next try finds
            // the path and does not upload the image a second time.
            const std::function<void(SqliteConnection&)> remember =
                [fileUrl, path](SqliteConnection& c) { outbox_store::mapId(c, fileUrl, path); };
            co_await local->database()->run<void>(remember);
        }
    }
    // A copy that is gone (removed by hand) leaves the item without an image.
    row.insert(key, path.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(path));
    co_return true;
}

QCoro::Task<SendResult> ItemsOutbox::send(OutboxEntry entry) {
    const QString kind = entry.kind;
    if (kind == item_changes::kAdd)
        co_return co_await sendAdd(std::move(entry));
    if (kind == item_changes::kEdit)
        co_return co_await sendEdit(std::move(entry));
    if (kind == item_changes::kDelete)
        co_return co_await sendDelete(std::move(entry));
    if (kind == item_changes::kDeleteMany)
        co_return co_await sendDeleteMany(std::move(entry));
    if (kind == item_changes::kMoveMany)
        co_return co_await sendMoveMany(std::move(entry));
    // Refused rather than retried, since sending the same unknown kind again would end the same
    // way.
    co_return SendResult{
        Outcome::Refused, QStringLiteral("This version of Brinka cannot send this change."), {}};
}

QCoro::Task<SendResult> ItemsOutbox::sendAdd(OutboxEntry entry) {
    const auto remote = m_remote;
    const QString localId = entry.target;
    const QString clientId = entry.payload.value(QStringLiteral("client_id")).toString();
    QJsonObject row = entry.payload.value(QStringLiteral("row")).toObject();
    // Named arguments: g++ 12 destroys a temporary argument of an awaited
    // coroutine twice.
    QJsonValue parent = row.value(QStringLiteral("parent_id"));
    row.insert(QStringLiteral("parent_id"), co_await resolvedParent(std::move(parent)));
    row.insert(QStringLiteral("client_id"), clientId);
    const QString waitingImage = row.value(QStringLiteral("thumbnail_url")).toString();
    std::optional<Failure> imageFailure;
    if (!co_await storeWaitingImage(row, imageFailure))
        co_return failedWith(*imageFailure);

    std::optional<Outbox::Notice> notice = noticeOf(entry.payload);
    auto inserted = co_await remote->insertRow(row);
    if (!inserted) {
        QJsonValue into = row.value(kParentId);
        const auto lost = co_await lostCollection(inserted.error(), std::move(into), entry.seq);
        if (!lost)
            co_return failedWith(lost.error());
        if (*lost) {
            notice = *lost;
            row.insert(kParentId, QJsonValue::Null);
            inserted = co_await remote->insertRow(row);
        }
    }
    std::optional<ItemModel> stored;
    if (inserted) {
        stored = *inserted;
    } else if (inserted.error().code == QLatin1String("23505")) {
        // Inserted already: the answer of an earlier send was lost.
        const auto earlier = co_await remote->itemByClientId(clientId);
        if (!earlier)
            co_return failedWith(earlier.error());
        if (!*earlier)
            co_return failedWith(inserted.error());
        stored = **earlier;
    } else {
        co_return failedWith(inserted.error());
    }
    if (!stored->id)
        co_return SendResult{
            Outcome::Retry, QStringLiteral("The backend answered without an id."), {}};
    const QString remoteId = *stored->id;
    const qint64 seq = entry.seq;
    auto storeRow = storeAnswer({*stored}, seq);
    SendResult result{Outcome::Sent, {}, {}, notice};
    result.write = [localId, remoteId, seq, storeRow, waitingImage](SqliteConnection& c) {
        waiting_uploads::forget(waitingImage);
        outbox_store::mapId(c, localId, remoteId);
        ItemsTable::rekey(c, localId, remoteId);
        // Deleted here meanwhile: the delete that waits sends it on.
        if (!outbox_store::hasOtherEntries(c, remoteId, seq))
            storeRow(c);
    };
    co_return result;
}

QCoro::Task<SendResult> ItemsOutbox::sendEdit(OutboxEntry entry) {
    const auto remote = m_remote;
    const QString id = entry.target;
    if (!isBackendId(id))
        co_return SendResult{Outcome::Dropped, {}, {}}; // its add never reached the backend
    QJsonObject fields = entry.payload.value(QStringLiteral("fields")).toObject();
    if (fields.contains(QStringLiteral("parent_id"))) {
        QJsonValue parent = fields.value(QStringLiteral("parent_id"));
        fields.insert(QStringLiteral("parent_id"), co_await resolvedParent(std::move(parent)));
    }
    const QString waitingImage = fields.value(QStringLiteral("thumbnail_url")).toString();
    std::optional<Failure> imageFailure;
    if (!co_await storeWaitingImage(fields, imageFailure))
        co_return failedWith(*imageFailure);
    const QJsonObject base = entry.payload.value(QStringLiteral("base")).toObject();
    const QJsonValue baseUpdatedAt = entry.payload.value(QStringLiteral("base_updated_at"));
    std::optional<QString> expected =
        baseUpdatedAt.isString() ? std::optional(baseUpdatedAt.toString()) : std::nullopt;
    const qint64 seq = entry.seq;
    const QDateTime editedAt = editTimeOf(entry);
    const QString editedAtText = json::toIsoUtc(editedAt);

    std::optional<Outbox::Notice> notice = noticeOf(entry.payload);
    QJsonObject toSend = fields;
    toSend.insert(QStringLiteral("edited_at"), editedAtText);
    QList<ItemConflict> notes;
    std::optional<ItemModel> stored;
    // Each round either writes, or finds the row changed and works out what
    // to write on the row as it is now; a row that keeps changing under us
    // waits for the next send.
    for (int round = 0; round < 4 && !stored; ++round) {
        const auto written = co_await remote->patchItem(id, toSend, expected);
        if (!written) {
            QJsonValue into = toSend.value(kParentId);
            const auto lost = co_await lostCollection(written.error(), std::move(into), seq);
            if (!lost)
                co_return failedWith(lost.error());
            if (!*lost)
                co_return failedWith(written.error());
            notice = *lost;
            fields.insert(kParentId, QJsonValue::Null);
            toSend.insert(kParentId, QJsonValue::Null);
            continue;
        }
        if (written->size() == 1) {
            stored = written->first();
            break;
        }
        const auto current = co_await remote->itemRow(id);
        if (!current)
            co_return failedWith(current.error());
        if (!*current || !(*current)->value(QStringLiteral("deleted_at")).isNull()) {
            SendResult dropped{Outcome::Dropped, deletedElsewhere(entry.label), {}};
            dropped.write = [id](SqliteConnection& c) { ItemsTable::removeRows(c, {id}); };
            co_return dropped;
        }
        const QJsonObject theirs = **current;
        const ItemModel now = ItemModel::fromJson(theirs);
        // The other edit's time; a row written before rows kept one has its
        // last change.
        const auto theirTime = now.editedAt ? now.editedAt : now.updatedAt;
        const bool mineNewer = !theirTime || editedAt >= *theirTime;
        EditMerge merged = merge(id, fields, base, theirs, mineNewer);
        notes = merged.conflicts;
        if (merged.apply.isEmpty()) {
            stored = now;
            break;
        }
        toSend = merged.apply;
        toSend.insert(QStringLiteral("edited_at"), editedAtText);
        expected = now.updatedAtExact;
    }
    if (!stored)
        co_return SendResult{
            Outcome::Retry, QStringLiteral("The item keeps changing on another device."), {}};

    const QJsonValue removed = entry.payload.value(QStringLiteral("removed_thumbnail"));
    if (removed.isString() && !removed.toString().isEmpty() &&
        stored->thumbnailUrl != removed.toString()) {
        QString file = removed.toString();
        co_await remote->removeThumbnailFile(std::move(file));
    }

    auto storeRow = storeAnswer({*stored}, seq);
    SendResult result{Outcome::Sent, {}, {}, notice};
    result.write = [storeRow, notes, waitingImage](SqliteConnection& c) {
        waiting_uploads::forget(waitingImage);
        storeRow(c);
        ItemLocalDataSource::writeConflicts(c, notes);
    };
    co_return result;
}

QCoro::Task<SendResult> ItemsOutbox::sendDelete(OutboxEntry entry) {
    const auto remote = m_remote;
    const QString id = entry.target;
    // An item without a backend number has nothing there to delete, so the entry counts as sent
    // without a call.
    if (!isBackendId(id))
        co_return SendResult{Outcome::Sent, {}, {}};
    const QJsonValue thumbnail = entry.payload.value(QStringLiteral("thumbnail_url"));
    const std::optional<QString> stored =
        thumbnail.isString() ? std::optional(thumbnail.toString()) : std::nullopt;
    // A row already gone is not an error: nothing matches, nothing changes.
    const auto deleted = co_await remote->deleteItem(id, stored);
    if (!deleted)
        co_return failedWith(deleted.error());
    SendResult result{Outcome::Sent, {}, {}};
    result.write = [id](SqliteConnection& c) { ItemsTable::removeRows(c, {id}); };
    co_return result;
}

// Items the backend never numbered are left out of the call: of "7" and an unmapped UUID, only "7"
// is sent. With none left, the entry is done at once.
QCoro::Task<SendResult> ItemsOutbox::sendDeleteMany(OutboxEntry entry) {
    const auto remote = m_remote;
    QStringList asked =
        json::optStringList(entry.payload, QStringLiteral("ids")).value_or(QStringList());
    const QStringList ids = co_await resolved(std::move(asked));
    if (ids.isEmpty())
        co_return SendResult{Outcome::Sent, {}, {}};
    const auto deleted = co_await remote->bulkDeleteItems(ids);
    if (!deleted)
        co_return failedWith(deleted.error());
    SendResult result{Outcome::Sent, {}, {}};
    result.write = [ids](SqliteConnection& c) { ItemsTable::removeRows(c, ids); };
    co_return result;
}

QCoro::Task<SendResult> ItemsOutbox::sendMoveMany(OutboxEntry entry) {
    const auto remote = m_remote;
    QStringList asked =
        json::optStringList(entry.payload, QStringLiteral("ids")).value_or(QStringList());
    const QStringList ids = co_await resolved(std::move(asked));
    QJsonValue askedParent = entry.payload.value(QStringLiteral("parent_id"));
    const QJsonValue parent = co_await resolvedParent(std::move(askedParent));
    if (ids.isEmpty())
        co_return SendResult{Outcome::Sent, {}, {}};
    const std::optional<qint64> parentId =
        parent.isNull() ? std::nullopt : std::optional(parent.toVariant().toLongLong());
    const std::optional<QDateTime> editedAt = editTimeOf(entry);
    std::optional<Outbox::Notice> notice = noticeOf(entry.payload);
    auto moved = co_await remote->bulkUpdateCollection(ids, parentId, editedAt);
    if (!moved) {
        QJsonValue askedInto = parent;
        const auto lost = co_await lostCollection(moved.error(), std::move(askedInto), entry.seq);
        if (!lost)
            co_return failedWith(lost.error());
        if (!*lost)
            co_return failedWith(moved.error());
        notice = *lost;
        moved = co_await remote->bulkUpdateCollection(ids, std::nullopt, editedAt);
        if (!moved)
            co_return failedWith(moved.error());
    }
    SendResult result{Outcome::Sent, {}, {}, notice};
    result.write = storeAnswer(*moved, entry.seq);
    co_return result;
}

// Undoes an entry that will not be sent: first its waiting image, then its effect on the mirror.
// An add is undone on the device alone, while other kinds ask the backend for the rows' present
// state.
QCoro::Task<void> ItemsOutbox::discard(OutboxEntry entry) {
    const auto remote = m_remote;
    const auto local = m_local;
    // An image chosen for the change goes with it, unless a change still
    // waiting uses it too: the copy on the device, and the file an earlier
    // try stored (it would count against the quota with no item showing it).
    const QString image = entry.payload
                              .value(entry.kind == item_changes::kAdd ? QStringLiteral("row")
                                                                      : QStringLiteral("fields"))
                              .toObject()
                              .value(QStringLiteral("thumbnail_url"))
                              .toString();
    if (waiting_uploads::isWaiting(image)) {
        const bool isAdd = entry.kind == item_changes::kAdd;
        const QString target = entry.target;
        // One job answers whether the image may go. Entries of a discarded add are removed first,
        // as they could mention the image themselves and keep it. An empty result means it is
        // still in use, and then neither the device's copy nor the stored file is touched.
        const std::function<QString(SqliteConnection&)> release = [image, isAdd,
                                                                   target](SqliteConnection& c) {
            // A discarded add takes every later change of its row with it.
            if (isAdd)
                outbox_store::removeTarget(c, target);
            if (outbox_store::mentions(c, image))
                return QString();
            return outbox_store::remoteIdOf(c, image);
        };
        const QString stored = co_await local->database()->run<QString>(release);
        if (!stored.isEmpty()) {
            // A result other than the image's own url is the path an earlier try stored it under,
            // so that file is removed as well.
            if (stored != image) {
                QString file = stored;
                co_await remote->removeThumbnailFile(std::move(file));
            }
            waiting_uploads::forget(image);
        }
    }
    if (entry.kind == item_changes::kAdd) {
        // Never on the backend: the row and every change of it go.
        const QString id = entry.target;
        // One transaction, so no entry is left for a row that is gone. The entries are removed
        // here too, because the step above runs only for an add with a waiting image.
        const std::function<void(SqliteConnection&)> forget = [id](SqliteConnection& c) {
            c.transaction([&] {
                outbox_store::removeTarget(c, id);
                ItemsTable::removeRows(c, {id});
            });
        };
        co_await local->database()->run<void>(forget);
        co_return;
    }
    // The rows go back to what the backend has.
    QStringList ids = json::optStringList(entry.payload, QStringLiteral("ids"))
                          .value_or(QStringList{entry.target});
    QList<ItemModel> rows;
    QStringList gone;
    for (const auto& id : ids) {
        // An item without a backend number has no state there to go back to, so its row stays as
        // it is.
        if (!isBackendId(id))
            continue;
        const auto current = co_await remote->itemRow(id);
        if (!current)
            continue; // unreachable: the next sync brings the row
        if (!*current || !(*current)->value(QStringLiteral("deleted_at")).isNull())
            gone.append(id);
        else
            rows.append(ItemModel::fromJson(**current));
    }
    // Ids that were skipped or could not be read are in neither list, so this call does not name
    // them.
    co_await local->storePage(std::move(rows), std::move(gone));
}

} // namespace brinka
