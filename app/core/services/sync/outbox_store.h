#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace brinka {

class SqliteConnection;

// One change the user made that the backend has not yet taken, as the
// outbox keeps it (see Outbox).
struct OutboxEntry {
    qint64 seq = 0; // its place in the order the user made the changes
    // What it does, "<feature>.<change>" (the feature's sender handles it).
    QString kind;
    // The row it changes: a device-made id until the backend numbered the
    // row, then the backend's (the id is rewritten when the row is sent).
    QString target;
    // What the user knows the row by (an item's title), for the messages.
    QString label;
    QJsonObject payload;
    QDateTime createdAt; // the device's clock when the change was made
    int attempts = 0;
    QString lastError;
    // The backend refused it (not a connection failure): it waits for the
    // user to discard it and blocks later changes of the same row.
    bool refused = false;
    bool operator==(const OutboxEntry&) const = default;

    // The rows it changes: its target, and for a change of many rows the
    // ids its payload lists under "ids" (as the device named them).
    [[nodiscard]] QStringList rows() const;
};

// The outbox's tables. Each function runs on the database thread inside the
// caller's transaction, so a feature writes its rows and its outbox entry
// together: both are there after a crash, or neither is.
namespace outbox_store {

// Appends the change; returns its place.
qint64 append(SqliteConnection& connection, const OutboxEntry& entry);
// Every entry, in order.
QList<OutboxEntry> entries(SqliteConnection& connection);
void remove(SqliteConnection& connection, qint64 seq);
// The entry is to send `payload` from now on (what it named is gone).
void setPayload(SqliteConnection& connection, qint64 seq, const QJsonObject& payload);
// Every entry that changes `target` (a row discarded with its changes).
void removeTarget(SqliteConnection& connection, const QString& target);
void recordAttempt(SqliteConnection& connection, qint64 seq, const QString& error, bool refused);
// The backend numbered the row the device called `localId`: later entries
// name it by the backend's id, and references to it are resolved by
// remoteIdOf.
void mapId(SqliteConnection& connection, const QString& localId, const QString& remoteId);
// The backend's id of a row the device made, once it was sent; `id` itself
// otherwise.
QString remoteIdOf(SqliteConnection& connection, const QString& id);
// Whether a waiting entry's payload holds `text` (a file it will store).
bool mentions(SqliteConnection& connection, const QString& text);
// Every refused entry is to be sent again.
void clearRefused(SqliteConnection& connection);
// Whether entries other than `seq` change `target`, alone or among many rows
// (its row then shows those changes, not yet the backend's).
bool hasOtherEntries(SqliteConnection& connection, const QString& target, qint64 seq);
// The rows with changes waiting, among the entries whose kind starts with
// `kindPrefix`: targets, the rows of changes of many rows, and the backend's
// ids of those the device named before they were numbered.
QSet<QString> pendingTargets(SqliteConnection& connection, const QString& kindPrefix);

} // namespace outbox_store

} // namespace brinka
