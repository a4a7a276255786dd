/*
 * Keeps the waiting changes in the outbox table and the pairs of device and backend ids in
 * outbox_ids. An entry gets its seq from append, entries reads the queue back in that order, and
 * later calls name the entry by that seq to change or drop it. Once a row is numbered, mapId
 * records the pair and renames the targets but leaves the ids inside payloads alone. That is why
 * hasOtherEntries and pendingTargets also consult outbox_ids.
 */
#include "core/services/sync/outbox_store.h"

#include "core/database/sqlite_connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace brinka {

// Ids that are not strings or are empty are skipped, and duplicates are kept. Target "a" with ids
// ["b", "", 3] gives "a", "b".
QStringList OutboxEntry::rows() const {
    QStringList found;
    if (!target.isEmpty())
        found.append(target);
    for (const auto& id : payload.value(QStringLiteral("ids")).toArray()) {
        if (id.isString() && !id.toString().isEmpty())
            found.append(id.toString());
    }
    return found;
}

namespace outbox_store {

// Only the five columns named here come from the entry. Its seq, attempts, lastError and refused
// are ignored, and the table's defaults start the row with no attempts and not refused.
qint64 append(SqliteConnection& connection, const OutboxEntry& entry) {
    auto& insert = connection.prepare(
        QStringLiteral("INSERT INTO outbox (kind, target, label, payload_json, created_at) "
                       "VALUES (?, ?, ?, ?, ?)"));
    insert.bindText(1, entry.kind);
    insert.bindText(2, entry.target);
    insert.bindText(3, entry.label);
    insert.bindText(4,
                    QString::fromUtf8(QJsonDocument(entry.payload).toJson(QJsonDocument::Compact)));
    const QDateTime made =
        entry.createdAt.isValid() ? entry.createdAt : QDateTime::currentDateTimeUtc();
    insert.bindInt(5, made.toMSecsSinceEpoch());
    insert.run();
    // Since seq is the table's INTEGER PRIMARY KEY, it is the rowid SQLite reports here. The value
    // belongs to the connection's latest insert, so no other insert may come between.
    auto& last = connection.prepare(QStringLiteral("SELECT last_insert_rowid()"));
    last.step();
    const qint64 seq = last.intAt(0);
    // The query was stepped to its row but not to its end, so it is reset to finish the read.
    last.reset();
    return seq;
}

QList<OutboxEntry> entries(SqliteConnection& connection) {
    auto& read = connection.prepare(
        QStringLiteral("SELECT seq, kind, target, label, payload_json, created_at, attempts, "
                       "last_error, refused FROM outbox ORDER BY seq"));
    QList<OutboxEntry> found;
    while (read.step()) {
        OutboxEntry entry;
        // Columns are read from 0, in the order of the SELECT list, while parameters are bound
        // from 1.
        entry.seq = read.intAt(0);
        entry.kind = read.textAt(1);
        entry.target = read.textAt(2);
        entry.label = read.optTextAt(3).value_or(QString());
        // Text that does not parse as a JSON object gives an empty payload, and the entry is still
        // returned.
        entry.payload = QJsonDocument::fromJson(read.textAt(4).toUtf8()).object();
        entry.createdAt = QDateTime::fromMSecsSinceEpoch(read.intAt(5), Qt::UTC);
        entry.attempts = int(read.intAt(6));
        entry.lastError = read.optTextAt(7).value_or(QString());
        entry.refused = read.intAt(8) != 0;
        found.append(entry);
    }
    return found;
}

void remove(SqliteConnection& connection, qint64 seq) {
    auto& statement = connection.prepare(QStringLiteral("DELETE FROM outbox WHERE seq = ?"));
    statement.bindInt(1, seq);
    statement.run();
}

void setPayload(SqliteConnection& connection, qint64 seq, const QJsonObject& payload) {
    auto& statement =
        connection.prepare(QStringLiteral("UPDATE outbox SET payload_json = ? WHERE seq = ?"));
    statement.bindText(1, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    statement.bindInt(2, seq);
    statement.run();
}

// Compares the target column only. An entry that merely lists the row in its payload's ids stays.
void removeTarget(SqliteConnection& connection, const QString& target) {
    auto& statement = connection.prepare(QStringLiteral("DELETE FROM outbox WHERE target = ?"));
    statement.bindText(1, target);
    statement.run();
}

// The count goes up inside the UPDATE, so it needs no read first. The error and the refused flag
// are overwritten each time, so an attempt recorded with refused false lifts an earlier refusal.
void recordAttempt(SqliteConnection& connection, qint64 seq, const QString& error, bool refused) {
    auto& statement = connection.prepare(
        QStringLiteral("UPDATE outbox SET attempts = attempts + 1, last_error = ?, refused = ? "
                       "WHERE seq = ?"));
    statement.bindText(1, error);
    statement.bindInt(2, refused ? 1 : 0);
    statement.bindInt(3, seq);
    statement.run();
}

// Mapping the same device id again replaces its pair. After L1 is mapped to 42, an entry with
// target L1 has target 42, while a payload listing L1 still says L1.
void mapId(SqliteConnection& connection, const QString& localId, const QString& remoteId) {
    auto& record = connection.prepare(
        QStringLiteral("INSERT OR REPLACE INTO outbox_ids (local_id, remote_id) VALUES (?, ?)"));
    record.bindText(1, localId);
    record.bindText(2, remoteId);
    record.run();
    auto& retarget =
        connection.prepare(QStringLiteral("UPDATE outbox SET target = ? WHERE target = ?"));
    retarget.bindText(1, remoteId);
    retarget.bindText(2, localId);
    retarget.run();
}

QString remoteIdOf(SqliteConnection& connection, const QString& id) {
    auto& read =
        connection.prepare(QStringLiteral("SELECT remote_id FROM outbox_ids WHERE local_id = ?"));
    read.bindText(1, id);
    const QString found = read.step() ? read.textAt(0) : id;
    read.reset();
    return found;
}

// A plain, case-sensitive substring search over the stored JSON, so "a.png" is also found inside
// "aa.png". A quote or backslash is stored escaped there and is compared in that form.
bool mentions(SqliteConnection& connection, const QString& text) {
    auto& read = connection.prepare(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM outbox WHERE instr(payload_json, ?) > 0)"));
    read.bindText(1, text);
    const bool found = read.step() && read.intAt(0) != 0;
    read.reset();
    return found;
}

// The attempts count and the last error survive.
void clearRefused(SqliteConnection& connection) {
    connection.prepare(QStringLiteral("UPDATE outbox SET refused = 0 WHERE refused <> 0")).run();
}

bool hasOtherEntries(SqliteConnection& connection, const QString& target, qint64 seq) {
    // The device's id of a row the backend numbered is still the one a
    // change of many rows may list.
    auto& local =
        connection.prepare(QStringLiteral("SELECT local_id FROM outbox_ids WHERE remote_id = ?"));
    // Several device ids may share one backend id, as only local_id is unique, so each of them is
    // collected. With L1 mapped to 42, asking about 42 also finds an entry whose ids list L1.
    local.bindText(1, target);
    QStringList names{target};
    while (local.step())
        names.append(local.textAt(0));
    for (const auto& name : names) {
        auto& read = connection.prepare(QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM outbox WHERE seq <> ?1 AND (target = ?2 OR "
            "EXISTS (SELECT 1 FROM json_each(outbox.payload_json, '$.ids') WHERE value = ?2)))"));
        read.bindInt(1, seq);
        read.bindText(2, name);
        const bool found = read.step() && read.intAt(0) != 0;
        // SQLite refuses new bindings on a statement that is still being stepped, so the reset
        // comes before the next name.
        read.reset();
        if (found)
            return true;
    }
    return false;
}

// Comparing the first characters, rather than using LIKE, keeps case significant and gives % and _
// in the prefix no special meaning.
QSet<QString> pendingTargets(SqliteConnection& connection, const QString& kindPrefix) {
    auto& read = connection.prepare(
        QStringLiteral("SELECT target, payload_json FROM outbox WHERE substr(kind, 1, ?) = ?"));
    read.bindInt(1, kindPrefix.size());
    read.bindText(2, kindPrefix);
    QSet<QString> targets;
    // The listed ids are gathered first and looked up after the loop, so remoteIdOf runs no query
    // while this one is being stepped.
    QStringList listed;
    while (read.step()) {
        targets.insert(read.textAt(0));
        for (const auto& id : QJsonDocument::fromJson(read.textAt(1).toUtf8())
                                  .object()
                                  .value(QStringLiteral("ids"))
                                  .toArray())
            listed.append(id.toString());
    }
    for (const auto& id : std::as_const(listed)) {
        targets.insert(id);
        // An id without a mapping comes back unchanged, and the set drops the repeat.
        targets.insert(remoteIdOf(connection, id));
    }
    return targets;
}

} // namespace outbox_store

} // namespace brinka
