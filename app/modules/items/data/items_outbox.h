#pragma once

#include "core/services/sync/outbox.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"

#include <QCoroTask>
#include <QJsonObject>
#include <memory>

namespace brinka {

// The kinds of item changes the outbox carries, and their payloads:
// - add: {"row": the item's columns, "client_id": the device's UUID}; the
//   target is that UUID, the item's id on the device until it is sent;
// - edit: {"fields": the columns written, "base": their values before,
//   "base_updated_at": the row's "updated_at" the edit was based on (absent
//   for a row made on the device), "removed_thumbnail": a stored file the
//   edit let go}; a pin or a move is an edit of one column;
// - delete: {"thumbnail_url"}; deleteMany: {"ids"}; moveMany: {"ids",
//   "parent_id"}.
// An edit and a moveMany also carry "edited_at", when the user made it: on
// the backend's clock, or on the device's own with "edited_on_device_clock"
// when no answer had told the offset yet (it is corrected when sent).
// A change whose collection turned out deleted on another device carries
// "lost_collection": {"name", "links"} once it is rewritten to Unsorted
// (what to tell the user when it is sent).
namespace item_changes {
inline const QString kPrefix = QStringLiteral("items.");
inline const QString kAdd = QStringLiteral("items.add");
inline const QString kEdit = QStringLiteral("items.edit");
inline const QString kDelete = QStringLiteral("items.delete");
inline const QString kDeleteMany = QStringLiteral("items.deleteMany");
inline const QString kMoveMany = QStringLiteral("items.moveMany");
} // namespace item_changes

// What an edit sends once the row turned out changed on another device
// since the edit's base: the fields the other device left alone are written;
// a field both changed takes the newer edit's value, and the note keeps
// both. "Newer" compares when the edits were made (the row's edited_at, the
// time of its newest edit), never when they reached the backend.
struct EditMerge {
    QJsonObject apply;
    QList<ItemConflict> conflicts;
};

// Sends the item changes of the outbox to the backend, one entry at a
// time, and puts a row back when the user discards a refused change. Every
// send can be repeated: an add is known again by its client id, an edit
// applied already finds its own values, a delete of a row gone succeeds.
class ItemsOutbox {
public:
    ItemsOutbox(std::shared_ptr<ItemRemoteDataSource> remote,
                std::shared_ptr<ItemLocalDataSource> local);

    QCoro::Task<Outbox::SendResult> send(OutboxEntry entry);
    QCoro::Task<void> discard(OutboxEntry entry);

    // `mineNewer`: this device's edit was made after the other's.
    // (The row's newest edit stands for the other: a field's own edit time is
    // not kept.)
    [[nodiscard]] static EditMerge merge(const QString& itemId, const QJsonObject& mine,
                                         const QJsonObject& base, const QJsonObject& theirs,
                                         bool mineNewer);
    // Equal as values of a column: an absent, null, empty text or empty
    // list are the same; numbers compare as numbers.
    [[nodiscard]] static bool sameValue(const QJsonValue& a, const QJsonValue& b);

private:
    QCoro::Task<Outbox::SendResult> sendAdd(OutboxEntry entry);
    QCoro::Task<Outbox::SendResult> sendEdit(OutboxEntry entry);
    QCoro::Task<Outbox::SendResult> sendDelete(OutboxEntry entry);
    QCoro::Task<Outbox::SendResult> sendDeleteMany(OutboxEntry entry);
    QCoro::Task<Outbox::SendResult> sendMoveMany(OutboxEntry entry);
    // An image the row names that waits on the device is stored first and
    // the row names its stored path; false (with `failure` set) when it
    // could not be.
    QCoro::Task<bool> storeWaitingImage(QJsonObject& row, std::optional<Failure>& failure);
    // Backend ids for ids the device made (items and collections sent since).
    QCoro::Task<QStringList> resolved(QStringList ids);
    QCoro::Task<QJsonValue> resolvedParent(QJsonValue parentId);
    // When the entry's change was made, on the backend's clock.
    [[nodiscard]] QDateTime editTimeOf(const OutboxEntry& entry) const;
    // Whether `refusal` of the entry `seq`, which puts links in the
    // collection `parent`, is because the backend no longer has it (deleted
    // on another device). Then every change waiting to put links there puts
    // them in Unsorted instead, as the backend did with the links already in
    // it, and the answer is what to tell the user once `seq` is sent.
    QCoro::Task<Either<std::optional<Outbox::Notice>>>
    lostCollection(Failure refusal, QJsonValue parent, qint64 seq);

    std::shared_ptr<ItemRemoteDataSource> m_remote;
    std::shared_ptr<ItemLocalDataSource> m_local;
};

} // namespace brinka
