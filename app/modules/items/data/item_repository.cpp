/*
 * Moves item data between the local mirror, the outbox and the backend. A user's change is first
 * applied to the current row in memory and described as an outbox entry; record() then stores both
 * together and wakes the outbox. Calls that need the backend's answer first go through
 * thenMirror(), which writes that answer to the mirror. Both check the account's token, so work
 * for a dropped account stops before it writes. Views may hold an outdated id, so changes to
 * existing items look up the current one before they name the row.
 */
#include "modules/items/data/item_repository.h"

#include "core/helpers/json_read.h"
#include "core/logging/log_categories.h"
#include "core/services/cache/cache_helper.h"

#include "modules/items/data/items_outbox.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>
#include <type_traits>

namespace brinka {

// The sender is built from the members, not the parameters, which have been moved from by then.
// This relies on m_remote and m_local being declared before m_sender in the class.
ItemRepository::ItemRepository(std::shared_ptr<ItemRemoteDataSource> remote,
                               std::shared_ptr<ItemLocalDataSource> local,
                               std::shared_ptr<Outbox> outbox, QObject* parent)
    : QObject(parent), m_remote(std::move(remote)), m_local(std::move(local)),
      m_outbox(std::move(outbox)), m_sender(std::make_shared<ItemsOutbox>(m_remote, m_local)) {
    // Without an outbox the local source must not be null, since its database is used here.
    if (!m_outbox)
        m_outbox = std::make_shared<Outbox>(m_local->database());
    // The callbacks hold the sender itself and not `this`: the outbox can be shared, so it may
    // outlive the repository and still call them.
    m_outbox->setSender(
        item_changes::kPrefix,
        [sender = m_sender](OutboxEntry entry) { return sender->send(std::move(entry)); },
        [sender = m_sender](OutboxEntry entry) { return sender->discard(std::move(entry)); });
}

// ---- the mirror ------------------------------------------------------------

QCoro::Task<QList<ItemModel>> ItemRepository::items(std::optional<ItemsFilterModel> filter) {
    return m_local->getItems(std::move(filter));
}

QCoro::Task<ItemsWindow> ItemRepository::firstItems(std::optional<ItemsFilterModel> filter,
                                                    int limit) {
    return m_local->getFirstItems(std::move(filter), limit);
}

QCoro::Task<QList<ItemModel>> ItemRepository::itemsAfter(std::optional<ItemsFilterModel> filter,
                                                         ItemsKey after, int limit) {
    return m_local->getItemsAfter(std::move(filter), std::move(after), limit);
}

QCoro::Task<std::optional<ItemModel>> ItemRepository::item(QString id) {
    // A view may still hold the id the device gave a row sent since.
    const auto local = m_local;
    // A copy is asked for, because `id` is still the fallback when the answer is an empty list.
    QStringList asked{id};
    const QStringList current = co_await local->currentIds(std::move(asked));
    QString found = current.value(0, id);
    co_return co_await local->getItem(std::move(found));
}

QCoro::Task<std::optional<ItemModel>> ItemRepository::itemWithAddress(QString url,
                                                                      QString exceptId) {
    return m_local->findByAddress(std::move(url), std::move(exceptId));
}

QCoro::Task<QList<ItemModel>> ItemRepository::duplicates() {
    return m_local->getDuplicates();
}

QCoro::Task<QList<TagUse>> ItemRepository::tagUses() {
    return m_local->getTagUses();
}

// True means the rows were stored and nothing was stopped meanwhile. False does not prove the
// mirror unchanged: a stop that comes during storePage() gives false after the rows were written.
QCoro::Task<bool> ItemRepository::storeSynced(QList<ItemModel> changed, QStringList deleted,
                                              StopToken token) {
    const auto local = m_local;
    const auto account = accountToken();
    // Captures the two tokens by reference, which holds because they live in this coroutine's
    // frame as long as the lambda does.
    const auto stopped = [&] { return token.stopped() || account.stopped(); };
    if (stopped())
        co_return false;
    co_await local->storePage(std::move(changed), std::move(deleted));
    co_return !stopped();
}

QCoro::Task<> ItemRepository::deferSearchIndex() {
    const auto local = m_local;
    co_await local->deferSearchIndex();
}

QCoro::Task<> ItemRepository::catchUpSearchIndex() {
    // About 50 ms of the database thread per batch.
    constexpr int kBatch = 1000;
    const auto local = m_local;
    try {
        // The call does the work and its answer says whether to go on. Each batch is awaited on
        // its own, so other database jobs can run between two of them.
        while (co_await local->indexSearchBacklog(kBatch)) {
        }
    } catch (const std::exception& error) {
        // The next search adds the rows left.
        qCWarning(lcItems).noquote() << QStringLiteral("Indexing the synced rows failed: ") +
                                            QString::fromUtf8(error.what());
    }
}

// ---- changes ---------------------------------------------------------------

// Callers hand in named lambdas: g++ 12 destroys the captures of a lambda
// passed as a temporary into an awaited coroutine twice.
template <class Remote, class Write>
QCoro::Task<typename std::invoke_result_t<Remote>::value_type>
ItemRepository::thenMirror(Remote remote, Write write) {
    // Taken before the first wait: the token stands for the account the call began for, and the
    // write later uses this copy rather than the member, as the repository may be gone by then.
    const auto local = m_local;
    const auto account = accountToken();
    auto result = co_await remote();
    if (!result)
        co_return result;
    // Rows of an account that was let go meanwhile are not written.
    if (account.stopped())
        co_return left(QStringLiteral("The account changed before the change was stored."));
    // A void result has no value to pass on, so `write` then gets the store alone. Nothing is
    // caught here: a write that throws reaches the caller although the backend has already
    // accepted the change.
    if constexpr (std::is_void_v<typename decltype(result)::value_type>)
        co_await write(*local);
    else
        co_await write(*local, *result);
    co_return result;
}

QCoro::Task<Either<ItemEditResult>> ItemRepository::editOnBackend(QString id, bool isPinned,
                                                                  ItemUpdate changes) {
    // Capturing `this` works because thenMirror() starts at once and calls this before its first
    // wait. The arguments are copied into the lambda.
    auto remote = [this, id, isPinned, changes] {
        return m_remote->editItem(id, isPinned, changes);
    };
    // A row the backend reports as deleted is taken out of the mirror; storing it as a page would
    // be the wrong outcome for an edit of a row that is gone.
    auto write = [](ItemLocalDataSource& local, const ItemEditResult& edit) {
        return edit.item.deletedAt ? local.hardDeleteItems(QStringList(*edit.item.id))
                                   : local.storePage(QList<ItemModel>{edit.item}, {});
    };
    // The repository can be destroyed during the wait, so the signal is sent only if it is still
    // there.
    QPointer<ItemRepository> self(this);
    auto edited = co_await thenMirror(std::move(remote), std::move(write));
    if (edited && self)
        emit changed();
    co_return edited;
}

QCoro::Task<QList<ItemConflict>> ItemRepository::conflictsOf(QString id) {
    return m_local->conflictsOf(std::move(id));
}

QCoro::Task<QSet<QString>> ItemRepository::conflictedIds() {
    return m_local->conflictedIds();
}

QCoro::Task<QHash<qint64, QString>> ItemRepository::collectionNames(QList<qint64> ids) {
    return m_local->collectionNames(std::move(ids));
}

QCoro::Task<QList<ItemModel>>
ItemRepository::uncheckedWithoutDetails(std::optional<UncheckedKey> after, int limit) {
    return m_local->getUncheckedWithoutDetails(std::move(after), limit);
}

QCoro::Task<int> ItemRepository::uncheckedCount() {
    return m_local->countUncheckedWithoutDetails();
}

QCoro::Task<Either<QSet<QString>>> ItemRepository::savedAddresses() {
    return m_remote->savedAddresses();
}

QCoro::Task<Either<QList<ItemModel>>> ItemRepository::addImported(QJsonArray rows) {
    QPointer<ItemRepository> self(this);
    auto remote = [this, rows] { return m_remote->insertRows(rows); };
    auto write = [](ItemLocalDataSource& local, const QList<ItemModel>& stored) {
        return local.upsertItems(stored);
    };
    auto stored = co_await thenMirror(std::move(remote), std::move(write));
    // Sent after the mirror has the rows, so a listener that reads again finds them. A failed
    // batch sends nothing.
    if (stored && self)
        emit changed();
    co_return stored;
}

// The last step of each change that goes through the outbox. Callers must have finished the rows
// and the payload by now, since nothing is adjusted here. Database errors become a failure for the
// caller instead of an exception.
QCoro::Task<Either<void>>
ItemRepository::record(QList<ItemModel> rows, QStringList deleted, QList<OutboxEntry> entries,
                       std::optional<std::pair<QString, QString>> endsNote) {
    const auto local = m_local;
    const auto outbox = m_outbox;
    const auto account = accountToken();
    if (account.stopped())
        co_return left(QStringLiteral("The account changed before the change was stored."));
    try {
        // Rows, deletions, entries and the ended note go in one call, so a row is never shown as
        // changed without the entry that sends it.
        co_await local->recordChange(std::move(rows), std::move(deleted), std::move(entries),
                                     std::move(endsNote));
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote()
            << QStringLiteral("A change could not be stored: ") + QString::fromUtf8(error.what());
        co_return left(QStringLiteral("The change could not be saved on this device."));
    }
    // When the account was dropped during the write, the outbox is not woken. The result is still
    // a success, because the write itself went through.
    if (!account.stopped())
        outbox->appended();
    co_return Either<void>{};
}

namespace {

// Builds one outbox entry. `item` serves only for the label and may be null, as it is for changes
// of many rows and for an item the mirror does not have; the label is then left unset.
OutboxEntry changeOf(const QDateTime& madeAt, const QString& kind, const QString& target,
                     const ItemModel* item, QJsonObject payload) {
    OutboxEntry entry;
    entry.kind = kind;
    entry.target = target;
    if (item)
        entry.label = item->title && !item->title->isEmpty() ? *item->title : item->titleFallback();
    entry.payload = std::move(payload);
    entry.createdAt = madeAt;
    return entry;
}

// An edit's payload records when the edit was made (see ItemsOutbox).
void recordEditTime(QJsonObject& payload, const ItemRemoteDataSource::EditTime& time) {
    payload.insert(QStringLiteral("edited_at"), json::toIsoUtc(time.at));
    // Written only for an uncorrected time, so a payload without this key carries a time on the
    // backend's clock.
    if (!time.corrected)
        payload.insert(QStringLiteral("edited_on_device_clock"), true);
}

// The row with the columns of `fields` written over it, as the backend would
// write them; what the backend keeps for itself (dates, link health) stays.
bool emptied(const std::optional<QString>& before, const std::optional<QString>& after) {
    // emptied() is true only when there was text before and there is none now: "a" to "" or to
    // absent counts, "" to absent does not.
    return before && !before->isEmpty() && (!after || after->isEmpty());
}

// Whether an edit from the form takes away a description or a thumbnail
// the row has.
bool clearsDetails(const ItemModel& row, const ItemUpdate& changes) {
    // Replacing a thumbnail is not clearing it, hence the test for a new address below. An absent
    // description in `changes` counts as emptied, so the answer has meaning only when
    // `clearsEmptied` is set, which edit() tests first.
    const bool thumbnailGone = changes.removedThumbnail && !changes.removedThumbnail->isEmpty();
    const bool hadThumbnail = row.thumbnailUrl && !row.thumbnailUrl->isEmpty();
    return emptied(row.description, changes.description) ||
           (hadThumbnail && thumbnailGone && !changes.thumbnailUrl);
}

// Goes through JSON so that `fields`, keyed by the backend's column names, can be laid over the
// row without a case for each column. Whatever toJson() leaves out is lost on the way and is
// restored below.
ItemModel withFields(const ItemModel& row, const QJsonObject& fields,
                     const std::optional<CollectionModel>& collection) {
    QJsonObject json = row.toJson(std::nullopt);
    for (auto field = fields.begin(); field != fields.end(); ++field)
        json.insert(field.key(), field.value());
    ItemModel next = ItemModel::fromJson(json);
    // waiting, conflicted and snippet are not carried over; the new row starts with their
    // defaults.
    next.id = row.id;
    next.createdAt = row.createdAt;
    next.updatedAt = row.updatedAt;
    next.updatedAtExact = row.updatedAtExact;
    next.editedAt = row.editedAt;
    next.deletedAt = row.deletedAt;
    // Status and check time belong together. When `fields` brings a check time, both come from it,
    // so a check without a status leaves the status unknown instead of keeping the old one.
    if (!fields.contains(QStringLiteral("link_checked_at"))) {
        next.linkStatus = row.linkStatus;
        next.linkCheckedAt = row.linkCheckedAt;
    }
    // fromJson() finds no nested "collection" in this JSON, so the row's own is put back before a
    // move is looked at.
    next.collection = row.collection;
    if (fields.contains(QStringLiteral("parent_id"))) {
        const QJsonValue parent = fields.value(QStringLiteral("parent_id"));
        if (parent.isNull()) {
            next.collection.reset();
        } else {
            // Read through QVariant so that the number 7 and the text "7" both give 7.
            const qint64 parentId = parent.toVariant().toLongLong();
            // For a move to 7, the given collection is used if its id is 7; otherwise a row
            // already in 7 keeps its own. Failing both, a collection that holds just the id stands
            // in, without the other details.
            if (collection && collection->id == parentId)
                next.collection = collection;
            else if (!row.collection || row.collection->id != parentId) {
                CollectionModel known;
                known.id = parentId;
                next.collection = known;
            }
        }
    }
    return next;
}

} // namespace

QCoro::Task<Either<ItemModel>> ItemRepository::add(ItemModel item) {
    // Until the backend has numbered the row this is its id in the mirror. It also goes into the
    // payload as "client_id" and is the entry's target.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.id = id;
    item.createdAt = QDateTime::currentDateTimeUtc();
    // These describe a stored backend row, so values left from a copied item must not stay.
    // Without updatedAtExact, an edit made before the item is sent names no base version unless
    // its caller does.
    item.updatedAt.reset();
    item.updatedAtExact.reset();
    item.deletedAt.reset();
    if (!item.title || item.title->isEmpty())
        item.title = item.titleFallback();
    QJsonObject row = item.toJson(std::nullopt);
    // The UUID is the device's name for the row, not the backend's id, and "user_id" is null
    // because no user was passed. Neither may go out as a column of the new row.
    row.remove(QStringLiteral("id"));
    row.remove(QStringLiteral("user_id"));
    OutboxEntry entry = changeOf(m_remote->deviceNow(), item_changes::kAdd, id, &item,
                                 {{QStringLiteral("row"), row}, {QStringLiteral("client_id"), id}});
    QList<ItemModel> rows{item};
    QList<OutboxEntry> entries{entry};
    QStringList kept;
    const auto stored = co_await record(std::move(rows), std::move(kept), std::move(entries));
    if (!stored)
        co_return std::unexpected(stored.error());
    co_return item;
}

// Pinning is an edit with an empty update; the pin travels as the separate argument. It is
// therefore stored, timed and sent like other edits.
QCoro::Task<Either<ItemModel>> ItemRepository::setPinned(QString id, bool isPinned) {
    ItemUpdate pin;
    auto edited = co_await edit(std::move(id), isPinned, std::move(pin));
    if (!edited)
        co_return std::unexpected(edited.error());
    co_return edited->item;
}

QCoro::Task<Either<ItemEditResult>> ItemRepository::edit(QString id, bool isPinned,
                                                         ItemUpdate changes) {
    std::optional<ItemModel> row;
    try {
        QString asked = id;
        row = co_await item(std::move(asked));
    } catch (const std::exception&) {
        co_return left(QStringLiteral("The change could not be saved on this device."));
    }
    if (!row)
        co_return left(QStringLiteral("This item is no longer in your library."));
    // The caller's id may be one the device gave before the row was sent. From here on the entry
    // must name the current one.
    id = row->id.value_or(id);
    // The user emptied a detail the page had given a link never checked:
    // the edit counts as its check, so the background fill never brings
    // the detail back (here or on another device).
    if (changes.clearsEmptied && !changes.linkCheck && !row->linkCheckedAt &&
        clearsDetails(*row, changes))
        changes.linkCheck = LinkCheck{std::nullopt, QDateTime::currentDateTimeUtc()};
    // Built after the link check may have been added above, so that the check can be among the
    // columns.
    const QJsonObject fields = ItemRemoteDataSource::updateBody(isPinned, changes);
    const QJsonObject before = row->toJson(std::nullopt);
    QJsonObject base;
    // `base` keeps the old value of each edited column, which a later merge needs: a title changed
    // from "A" to "B" gives fields "B" and base "A". A column toJson() does not write has no value
    // here, and QJsonObject then leaves the key out.
    for (auto field = fields.begin(); field != fields.end(); ++field)
        base.insert(field.key(), before.value(field.key()));
    QJsonObject payload{{QStringLiteral("fields"), fields}, {QStringLiteral("base"), base}};
    // The version the form was based on goes before the mirror's. A sync may have replaced the row
    // while the form was open, and its newer stamp would hide that change from the merge. With
    // neither, the key is left out.
    if (const auto basedOn =
            changes.expectedUpdatedAt ? changes.expectedUpdatedAt : row->updatedAtExact)
        payload.insert(QStringLiteral("base_updated_at"), *basedOn);
    if (changes.removedThumbnail && !changes.removedThumbnail->isEmpty())
        payload.insert(QStringLiteral("removed_thumbnail"), *changes.removedThumbnail);
    // Taken once, so the payload and the mirrored row carry the same moment.
    const auto editedAt = m_remote->editTimeNow();
    recordEditTime(payload, editedAt);
    ItemModel next = withFields(*row, fields, changes.collection);
    next.editedAt = editedAt.at;
    QList<OutboxEntry> entries{
        changeOf(m_remote->deviceNow(), item_changes::kEdit, id, &next, payload)};
    QList<ItemModel> rows{next};
    QStringList kept;
    const auto stored = co_await record(std::move(rows), std::move(kept), std::move(entries));
    if (!stored)
        co_return std::unexpected(stored.error());
    co_return ItemEditResult{next, false};
}

// Unlike edit(), this goes on when the row is missing or cannot be read: the deletion is recorded
// with the id as given and without a label.
QCoro::Task<Either<void>> ItemRepository::remove(QString id, std::optional<QString> thumbnailUrl) {
    std::optional<ItemModel> row;
    try {
        QString asked = id;
        row = co_await item(std::move(asked));
    } catch (const std::exception&) {
    }
    if (row)
        id = row->id.value_or(id);
    QJsonObject payload;
    if (thumbnailUrl)
        payload.insert(QStringLiteral("thumbnail_url"), *thumbnailUrl);
    QList<OutboxEntry> entries{
        changeOf(m_remote->deviceNow(), item_changes::kDelete, id, row ? &*row : nullptr, payload)};
    QList<ItemModel> none;
    QStringList deleted{id};
    co_return co_await record(std::move(none), std::move(deleted), std::move(entries));
}

QCoro::Task<Either<QStringList>> ItemRepository::removeAll(QStringList ids) {
    // Returns before anything is recorded, so an empty selection makes no outbox entry.
    if (ids.isEmpty())
        co_return QStringList{};
    const auto local = m_local;
    try {
        QStringList asked = ids;
        ids = co_await local->currentIds(std::move(asked));
    } catch (const std::exception&) {
        co_return left(QStringLiteral("The change could not be saved on this device."));
    }
    // One entry covers all the rows. Its target is empty because the ids are in the payload.
    QList<OutboxEntry> entries{
        changeOf(m_remote->deviceNow(), item_changes::kDeleteMany, QString(), nullptr,
                 {{QStringLiteral("ids"), QJsonArray::fromStringList(ids)}})};
    QStringList deleted = ids;
    QList<ItemModel> none;
    const auto stored = co_await record(std::move(none), std::move(deleted), std::move(entries));
    if (!stored)
        co_return std::unexpected(stored.error());
    // These are the current ids, which can differ from the ones the caller passed in.
    co_return ids;
}

QCoro::Task<Either<QList<ItemModel>>>
ItemRepository::moveAll(QStringList ids, std::optional<qint64> parentId,
                        std::optional<CollectionModel> collection) {
    const auto local = m_local;
    // Used both for the rows shown now and for the payload below, so the two cannot name different
    // targets. Null means no collection.
    QJsonObject fields{{QStringLiteral("parent_id"),
                        parentId ? QJsonValue(*parentId) : QJsonValue(QJsonValue::Null)}};
    QList<ItemModel> moved;
    try {
        QStringList asked = ids;
        ids = co_await local->currentIds(std::move(asked));
        for (const auto& id : ids) {
            QString asked = id;
            // An id the mirror does not have adds no row to the result, but it stays in `ids` and
            // is still sent.
            if (const auto row = co_await local->getItem(std::move(asked)))
                moved.append(withFields(*row, fields, collection));
        }
    } catch (const std::exception&) {
        co_return left(QStringLiteral("The change could not be saved on this device."));
    }
    QJsonObject payload{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)},
                        {QStringLiteral("parent_id"), fields.value(QStringLiteral("parent_id"))}};
    recordEditTime(payload, m_remote->editTimeNow());
    QList<OutboxEntry> entries{
        changeOf(m_remote->deviceNow(), item_changes::kMoveMany, QString(), nullptr, payload)};
    // A copy, since record() takes the list over and `moved` is still returned.
    QList<ItemModel> rows = moved;
    QStringList kept;
    const auto stored = co_await record(std::move(rows), std::move(kept), std::move(entries));
    if (!stored)
        co_return std::unexpected(stored.error());
    co_return moved;
}

QCoro::Task<Either<void>> ItemRepository::resolveConflict(QString id, QString field,
                                                          bool keepMine) {
    const auto local = m_local;
    std::optional<ItemConflict> note;
    std::optional<ItemModel> row;
    try {
        QString asked = id;
        for (const auto& conflict : co_await local->conflictsOf(std::move(asked))) {
            if (conflict.field == field)
                note = conflict;
        }
        // The row is read only when this device's value is to win. An absent row below therefore
        // covers three cases: the shown value is kept, the note is already gone, or the item has
        // left the mirror.
        if (note && keepMine)
            row = co_await local->getItem(id);
        if (!row) {
            // Nothing to send: the note only ends.
            QString item = id;
            QString column = field;
            co_await local->removeConflict(std::move(item), std::move(column));
            co_return Either<void>{};
        }
    } catch (const std::exception&) {
        co_return left(QStringLiteral("The change could not be saved on this device."));
    }
    // This device's value, as a new edit of that one field; the note ends
    // with it, so neither is ever there without the other.
    QJsonObject fields;
    fields.insert(field, note->mine);
    QJsonObject base;
    // The base is the value the row shows now, so the new edit reads as a change away from that
    // value and not from the one before the conflict.
    base.insert(field, row->toJson(std::nullopt).value(field));
    QJsonObject payload{{QStringLiteral("fields"), fields}, {QStringLiteral("base"), base}};
    if (row->updatedAtExact)
        payload.insert(QStringLiteral("base_updated_at"), *row->updatedAtExact);
    recordEditTime(payload, m_remote->editTimeNow());
    // No collection is at hand here, so a "parent_id" that differs from the row's gives a
    // collection with only its id.
    const ItemModel next = withFields(*row, fields, std::nullopt);
    QList<OutboxEntry> entries{
        changeOf(m_remote->deviceNow(), item_changes::kEdit, id, &next, payload)};
    QList<ItemModel> rows{next};
    QStringList kept;
    // Passed on to record() so that the note is removed in the same transaction that stores the
    // edit.
    std::optional<std::pair<QString, QString>> ends = std::pair{id, field};
    co_return co_await record(std::move(rows), std::move(kept), std::move(entries),
                              std::move(ends));
}

// ---- pages -----------------------------------------------------------------

QCoro::Task<Either<ItemsPage>> ItemRepository::fullSyncPage(std::optional<PageKey> after) {
    return m_remote->getItems(std::move(after));
}

QCoro::Task<Either<ItemsPage>> ItemRepository::deltaPage(QDateTime since,
                                                         std::optional<PageKey> after) {
    return m_remote->fetchDeltaItems(std::move(since), std::move(after));
}

// ---- the sync's bookmarks --------------------------------------------------

std::optional<QDateTime> ItemRepository::lastSyncedAt() const {
    const QVariant stored = CacheHelper::getData(prefs::itemsLastSyncedAt);
    if (!stored.isValid())
        return std::nullopt;
    const QDateTime parsed = json::parseIsoDate(stored.toString());
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString ItemRepository::lastSyncedAtText(const QDateTime& serverDate) {
    const QDateTime base = serverDate.isValid() ? serverDate : QDateTime::currentDateTimeUtc();
    // A first answer at 12:00:00 is saved as 11:59:00, so rows written in that minute come again
    // with the next delta.
    return json::toIsoUtc(base.addSecs(-kSyncOverlap.count()));
}

void ItemRepository::saveLastSyncedAt(const QDateTime& serverDate) {
    CacheHelper::saveData(prefs::itemsLastSyncedAt, lastSyncedAtText(serverDate));
}

std::optional<FullSyncProgress> ItemRepository::fullSyncProgress() const {
    const QJsonObject stored =
        QJsonDocument::fromJson(CacheHelper::getString(prefs::itemsFullSyncProgress).toUtf8())
            .object();
    FullSyncProgress progress{
        {stored.value(QStringLiteral("after")).toString(),
         stored.value(QStringLiteral("after_id")).toString()},
        json::parseIsoDate(stored.value(QStringLiteral("first_answer")).toString())};
    // Text that is missing or is not JSON parses to an empty object, so it ends up here as well.
    // All three parts are required: half a page key cannot say where to go on, and without the
    // first answer's date the finished sync would have no time to save.
    if (progress.after.value.isEmpty() || progress.after.id.isEmpty() ||
        !progress.firstAnswerDate.isValid())
        return std::nullopt;
    return progress;
}

void ItemRepository::saveFullSyncProgress(const std::optional<FullSyncProgress>& progress) {
    if (!progress) {
        CacheHelper::removeData(prefs::itemsFullSyncProgress);
        return;
    }
    // The keys must stay the ones fullSyncProgress() reads; with another name the progress would
    // count as absent and the full sync would start over.
    const QJsonObject stored{
        {QStringLiteral("after"), progress->after.value},
        {QStringLiteral("after_id"), progress->after.id},
        {QStringLiteral("first_answer"), json::toIsoUtc(progress->firstAnswerDate)}};
    CacheHelper::saveData(prefs::itemsFullSyncProgress,
                          QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

} // namespace brinka
