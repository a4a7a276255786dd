/*
 * Gives the items' local store in terms of ItemModel, over the SQLite database. List reads and
 * backend pages go through ItemsTable, with rows converted here; local changes, conflict notes and
 * id lookups run as closures on the database's connection. A local change is written together with
 * its outbox entries in one transaction. Conflict notes are keyed by item and field, and their two
 * values are stored as JSON text.
 */
#include "modules/items/data/datasources/item_local_data_source.h"

#include "modules/collections/data/collections_table.h"
#include "modules/items/data/items_table.h"

#include "core/database/sqlite_connection.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brinka {

ItemLocalDataSource::ItemLocalDataSource(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database)) {}

namespace {

// Takes the connection instead of starting a run of its own, so that recordChange can use it
// inside its transaction and removeConflict by itself. Without a matching note it deletes nothing.
void deleteConflict(SqliteConnection& connection, const QString& itemId, const QString& field) {
    auto& remove = connection.prepare(
        QStringLiteral("DELETE FROM item_conflicts WHERE item_id = ? AND field = ?"));
    remove.bindText(1, itemId);
    remove.bindText(2, field);
    remove.run();
}

QList<ItemModel> toItemModels(const QList<ItemRow>& rows) {
    QList<ItemModel> items;
    items.reserve(rows.size());
    for (const auto& row : rows)
        items.append(toItemModel(row));
    return items;
}

} // namespace

// Each read keeps the database alive for the whole wait, whatever happens to
// this source.

QCoro::Task<QList<ItemModel>>
ItemLocalDataSource::getItems(std::optional<ItemsFilterModel> filter) {
    const auto database = m_database;
    // The temporary ItemsTable lives to the end of the full expression, so it is still there
    // throughout the co_await.
    co_return toItemModels(co_await ItemsTable(*database).getItems(std::move(filter)));
}

QCoro::Task<ItemsWindow> ItemLocalDataSource::getFirstItems(std::optional<ItemsFilterModel> filter,
                                                            int limit) {
    const auto database = m_database;
    const ItemRowsPage page =
        co_await ItemsTable(*database).getFirstItems(std::move(filter), limit);
    co_return ItemsWindow{toItemModels(page.rows), page.total};
}

QCoro::Task<QList<ItemModel>>
ItemLocalDataSource::getItemsAfter(std::optional<ItemsFilterModel> filter, ItemsKey after,
                                   int limit) {
    const auto database = m_database;
    // The key is wrapped because this getItems takes an optional one; the call without a key reads
    // from the beginning.
    std::optional<ItemsKey> key = std::move(after);
    co_return toItemModels(
        co_await ItemsTable(*database).getItems(std::move(filter), std::move(key), limit));
}

QCoro::Task<std::optional<ItemModel>> ItemLocalDataSource::getItem(QString id) {
    const auto database = m_database;
    const auto row = co_await ItemsTable(*database).getItem(std::move(id));
    co_return row ? std::optional(toItemModel(*row)) : std::nullopt;
}

QCoro::Task<std::optional<ItemModel>> ItemLocalDataSource::findByAddress(QString url,
                                                                         QString exceptId) {
    const auto database = m_database;
    const auto row =
        co_await ItemsTable(*database).findByAddress(std::move(url), std::move(exceptId));
    co_return row ? std::optional(toItemModel(*row)) : std::nullopt;
}

QCoro::Task<QList<ItemModel>> ItemLocalDataSource::getDuplicates() {
    const auto database = m_database;
    co_return toItemModels(co_await ItemsTable(*database).getDuplicates());
}

QCoro::Task<QList<TagUse>> ItemLocalDataSource::getTagUses() {
    const auto database = m_database;
    co_return co_await ItemsTable(*database).getTagUses();
}

QCoro::Task<QList<ItemModel>>
ItemLocalDataSource::getUncheckedWithoutDetails(std::optional<UncheckedKey> after, int limit) {
    const auto database = m_database;
    co_return toItemModels(
        co_await ItemsTable(*database).getUncheckedWithoutDetails(std::move(after), limit));
}

QCoro::Task<int> ItemLocalDataSource::countUncheckedWithoutDetails() {
    const auto database = m_database;
    co_return co_await ItemsTable(*database).countUncheckedWithoutDetails();
}

QCoro::Task<> ItemLocalDataSource::upsertItems(QList<ItemModel> items) {
    // An upsert is a page with no deletions, so both take the same path into the table.
    return storePage(std::move(items), {});
}

QCoro::Task<> ItemLocalDataSource::storePage(QList<ItemModel> items, QStringList deletedIds) {
    // This is no coroutine: the table's task is handed straight to the caller and the temporary
    // ItemsTable is gone on return. The task therefore has to own whatever it still needs.
    return ItemsTable(*m_database).storeFromBackend(std::move(items), std::move(deletedIds));
}

QCoro::Task<> ItemLocalDataSource::deferSearchIndex() {
    return ItemsTable(*m_database).deferSearchIndex();
}

QCoro::Task<bool> ItemLocalDataSource::indexSearchBacklog(int limit) {
    return ItemsTable(*m_database).indexSearchBacklog(limit);
}

QCoro::Task<>
ItemLocalDataSource::recordChange(QList<ItemModel> items, QStringList deletedIds,
                                  QList<OutboxEntry> entries,
                                  std::optional<std::pair<QString, QString>> endsNote) {
    QList<ItemsTableCompanion> rows;
    rows.reserve(items.size());
    for (const auto& item : items)
        rows.append(toCompanion(item));
    // The closure owns its data by move, since it may run after this function has returned and its
    // parameters are gone.
    return m_database->run<void>([rows = std::move(rows), deletedIds = std::move(deletedIds),
                                  entries = std::move(entries),
                                  endsNote = std::move(endsNote)](SqliteConnection& c) {
        // All or nothing: a row changed without its outbox entry would never reach the backend,
        // and an entry without its row would send a change not seen here. Removals follow writes,
        // so an id in both lists ends up removed. Entries are appended in the order given.
        c.transaction([&] {
            ItemsTable::writeRows(c, rows);
            ItemsTable::removeRows(c, deletedIds);
            for (const auto& entry : entries)
                outbox_store::append(c, entry);
            // The pair is item id and field. Ending the note in the same transaction keeps it from
            // vanishing when the change itself fails.
            if (endsNote)
                deleteConflict(c, endsNote->first, endsNote->second);
        });
    });
}

namespace {

// Wraps the value in an array of one, as a QJsonDocument holds only an array or an object at the
// top: the string red is stored as ["red"], and null as [null].
QString jsonText(const QJsonValue& value) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Undoes jsonText by taking the first element. Text that does not parse gives an empty array, and
// so an undefined value instead of an error.
QJsonValue jsonValue(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).array().at(0);
}

} // namespace

// Opens no transaction, so the caller decides what the notes are written together with. REPLACE
// lets a newer note take the place of one that collides on the table's key.
void ItemLocalDataSource::writeConflicts(SqliteConnection& connection,
                                         const QList<ItemConflict>& conflicts) {
    auto& write = connection.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO item_conflicts (item_id, field, mine_json, theirs_json, "
        "created_at) VALUES (?, ?, ?, ?, ?)"));
    // One prepared statement serves the whole list, with all five parameters bound anew on each
    // pass.
    for (const auto& conflict : conflicts) {
        write.bindText(1, conflict.itemId);
        write.bindText(2, conflict.field);
        write.bindText(3, jsonText(conflict.mine));
        write.bindText(4, jsonText(conflict.theirs));
        // Notes written in one batch can share a millisecond, which is why conflictsOf also sorts
        // by field. A replaced note gets a new time and so moves back in that order.
        write.bindInt(5, QDateTime::currentMSecsSinceEpoch());
        write.run();
    }
}

QCoro::Task<QList<ItemConflict>> ItemLocalDataSource::conflictsOf(QString itemId) {
    return m_database->run<QList<ItemConflict>>([itemId](SqliteConnection& c) {
        auto& read =
            c.prepare(QStringLiteral("SELECT field, mine_json, theirs_json FROM item_conflicts "
                                     "WHERE item_id = ? ORDER BY created_at, field"));
        read.bindText(1, itemId);
        QList<ItemConflict> found;
        while (read.step())
            found.append(
                {itemId, read.textAt(0), jsonValue(read.textAt(1)), jsonValue(read.textAt(2))});
        return found;
    });
}

QCoro::Task<QStringList> ItemLocalDataSource::currentIds(QStringList ids) {
    return m_database->run<QStringList>([ids](SqliteConnection& c) {
        QStringList current;
        current.reserve(ids.size());
        // One id out for each id in, in the same order and with duplicates kept, so callers can
        // match the lists by position.
        for (const auto& id : ids)
            current.append(outbox_store::remoteIdOf(c, id));
        return current;
    });
}

QCoro::Task<QHash<qint64, QString>> ItemLocalDataSource::collectionNames(QList<qint64> ids) {
    return m_database->run<QHash<qint64, QString>>([ids](SqliteConnection& c) {
        QHash<qint64, QString> names;
        for (const qint64 id : ids) {
            // A collection that is not stored, or has no name, gets no entry, so the result may be
            // smaller than the list asked for.
            if (const auto row = collections_mirror::read(c, id); row && row->name)
                names.insert(id, *row->name);
        }
        return names;
    });
}

QCoro::Task<QSet<QString>> ItemLocalDataSource::conflictedIds() {
    return m_database->run<QSet<QString>>([](SqliteConnection& c) {
        // An item with notes on two fields has two rows but counts once.
        auto& read = c.prepare(QStringLiteral("SELECT DISTINCT item_id FROM item_conflicts"));
        QSet<QString> ids;
        while (read.step())
            ids.insert(read.textAt(0));
        return ids;
    });
}

QCoro::Task<> ItemLocalDataSource::removeConflict(QString itemId, QString field) {
    return m_database->run<void>(
        [itemId, field](SqliteConnection& c) { deleteConflict(c, itemId, field); });
}

QCoro::Task<> ItemLocalDataSource::hardDeleteItems(QStringList ids) {
    return ItemsTable(*m_database).hardDeleteItems(std::move(ids));
}

QCoro::Task<> ItemLocalDataSource::clearAll() {
    // Goes to the database itself, not through ItemsTable, so the extent of the clearing is
    // decided there.
    return m_database->clearAll();
}

} // namespace brinka
