/*
 * Stores collections in SQLite and keeps what refers to them in step: parent links, paths, and the
 * name and icon that items copy. The CollectionsTable methods each queue a job on the database;
 * the collections_mirror functions do their work directly on a connection, so that jobs such as
 * the outbox's can combine them. Answers from a load pass through heldBack, which shields rows
 * with unsent changes from being overwritten or removed. toCompanion and toCollectionModel
 * translate between the model and the columns, with nested values held as JSON text.
 */
#include "modules/collections/data/collections_table.h"

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/table_json.h"
#include "core/helpers/json_read.h"
#include "core/services/sync/outbox_store.h"

#include <QJsonArray>
#include <QStringBuilder>

namespace brinka {

namespace {

using R = CollectionRow;
using W = CollectionsTableCompanion;
// collections_table: every column named here once (the migrations create them).
const auto kCollections = describeTable(
    "collections_table", column("id", &R::id, &W::id),
    column("created_at", &R::createdAt, &W::createdAt), column("name", &R::name, &W::name),
    column("parent_json", &R::parentJson, &W::parentJson),
    column("path_json", &R::pathJson, &W::pathJson),
    column("bread_crumb_json", &R::breadCrumbJson, &W::breadCrumbJson),
    column("icon", &R::icon, &W::icon), column("children_json", &R::childrenJson, &W::childrenJson),
    column("is_public", &R::isPublic, &W::isPublic), column("position", &R::position, &W::position),
    column("share_token", &R::shareToken, &W::shareToken),
    column("parent_id", &R::parentId, &W::parentId), column("pinned", &R::pinned, &W::pinned));

// "SELECT <every column> FROM collections_table " followed by `rest`.
QString selectCollections(QStringView rest) {
    // The column list comes from the same description that reads the rows, so the two cannot drift
    // apart.
    return u"SELECT " % kCollections.selectList() % u" FROM " % kCollections.name % u' ' % rest;
}

// Expects a statement built by selectCollections, with its parameters already bound, and steps it
// to the end.
QList<CollectionRow> readCollections(SqliteStatement& statement) {
    QList<CollectionRow> rows;
    while (statement.step())
        rows.append(kCollections.read(statement));
    return rows;
}

} // namespace

// Lists one level of the tree, pinned rows first and each group by position; nullopt asks for the
// root.
QCoro::Task<QList<CollectionRow>> CollectionsTable::getCollections(std::optional<qint64> parentId) {
    return m_db.run<QList<CollectionRow>>([parentId](SqliteConnection& c) {
        const QString select = selectCollections(u"WHERE ");
        const QString order = QStringLiteral(" ORDER BY pinned DESC, position ASC");
        // The root needs its own SQL: in SQLite "parent_id = NULL" is true for no row.
        if (!parentId)
            return readCollections(c.prepare(select % u"parent_id IS NULL" % order));
        auto& statement = c.prepare(select % u"parent_id = ?" % order);
        statement.bindInt(1, *parentId);
        return readCollections(statement);
    });
}

QCoro::Task<QList<CollectionRow>> CollectionsTable::getPinnedCollections() {
    return m_db.run<QList<CollectionRow>>([](SqliteConnection& c) {
        return readCollections(
            c.prepare(selectCollections(u"WHERE pinned = 1 ORDER BY position ASC")));
    });
}

namespace {

// Writes the row, and the copies its items keep of it, in the caller's
// transaction.
void upsertRow(SqliteConnection& c, const CollectionsTableCompanion& row) {
    // The upsert comes first because refreshItemCopies reads the name and icon back from this
    // table.
    kCollections.upsert(c, row);
    collections_mirror::refreshItemCopies(c, row.id.value());
}

} // namespace

// The rows go in together or not at all. Unsent changes are not looked at here; storeFromBackend
// is the variant that spares them.
QCoro::Task<> CollectionsTable::upsertCollections(QList<CollectionsTableCompanion> rows) {
    if (rows.isEmpty())
        return AppDatabase::nothingToDo();
    return m_db.run<void>([rows = std::move(rows)](SqliteConnection& c) {
        c.transaction([&] {
            for (const auto& row : rows)
                upsertRow(c, row);
        });
    });
}

// Removes this one row only. Its children and items keep pointing at it, unlike with
// removeWithDescendants or forget.
QCoro::Task<> CollectionsTable::deleteCollectionLocal(qint64 id) {
    return m_db.run<void>([id](SqliteConnection& c) {
        auto& statement = c.prepare(QStringLiteral("DELETE FROM collections_table WHERE id = ?"));
        statement.bindInt(1, id);
        statement.run();
    });
}

QCoro::Task<std::optional<CollectionRow>> CollectionsTable::getCollectionById(qint64 id) {
    return m_db.run<std::optional<CollectionRow>>(
        [id](SqliteConnection& c) { return collections_mirror::read(c, id); });
}

namespace {

// Deletes every row whose id is not in `keep`.
void removeAllBut(SqliteConnection& c, const QSet<qint64>& keep) {
    auto& select = c.prepare(QStringLiteral("SELECT id FROM collections_table"));
    // The ids are gathered before the first DELETE, because SQLite leaves it undefined what a
    // running SELECT sees of rows deleted from its table meanwhile.
    QList<qint64> stale;
    while (select.step()) {
        if (!keep.contains(select.intAt(0)))
            stale.append(select.intAt(0));
    }
    auto& remove = c.prepare(QStringLiteral("DELETE FROM collections_table WHERE id = ?"));
    for (qint64 id : stale) {
        remove.bindInt(1, id);
        remove.run();
    }
}

} // namespace

// Takes the list at its word: an empty one clears the table, and unsent rows missing from it go
// too. keepOnlyFromBackend is the variant that holds those back.
QCoro::Task<> CollectionsTable::deleteCollectionsNotIn(QList<qint64> keepIds) {
    return m_db.run<void>([keepIds = std::move(keepIds)](SqliteConnection& c) {
        const QSet<qint64> keep(keepIds.cbegin(), keepIds.cend());
        c.transaction([&] { removeAllBut(c, keep); });
    });
}

namespace {

// The rows a load's answer must not overwrite or remove: unsent now, or
// unsent as its request began (under the backend's id once it numbered a
// row the device made).
QSet<qint64> heldBack(SqliteConnection& c, const QSet<qint64>& unsentAtRequest) {
    // Say row -7 was unsent as the request began, and its add was answered with 42 before the
    // load's answer came. The load may not know 42 yet, and nothing is unsent any more. Inserting
    // both -7 and 42 keeps the new row from being removed as stale.
    auto held = collections_mirror::unsent(c);
    for (qint64 id : unsentAtRequest) {
        held.insert(id);
        held.insert(outbox_store::remoteIdOf(c, QString::number(id)).toLongLong());
    }
    return held;
}

} // namespace

// To be taken before a load's request starts and handed to storeFromBackend or keepOnlyFromBackend
// with the answer; taken later, it would miss changes sent in between.
QCoro::Task<QSet<qint64>> CollectionsTable::unsentRows() {
    return m_db.run<QSet<qint64>>(
        [](SqliteConnection& c) { return collections_mirror::unsent(c); });
}

QCoro::Task<> CollectionsTable::storeFromBackend(QList<CollectionsTableCompanion> rows,
                                                 QSet<qint64> unsentAtRequest) {
    if (rows.isEmpty())
        return AppDatabase::nothingToDo();
    return m_db.run<void>([rows = std::move(rows),
                           unsentAtRequest = std::move(unsentAtRequest)](SqliteConnection& c) {
        c.transaction([&] {
            // Worked out inside the transaction that writes, so the decision and the writes rest
            // on the same state of the queue.
            const auto skip = heldBack(c, unsentAtRequest);
            for (const auto& row : rows) {
                if (!skip.contains(row.id.value()))
                    upsertRow(c, row);
            }
        });
    });
}

QCoro::Task<> CollectionsTable::keepOnlyFromBackend(QList<qint64> keepIds,
                                                    QSet<qint64> unsentAtRequest) {
    return m_db.run<void>([keepIds = std::move(keepIds),
                           unsentAtRequest = std::move(unsentAtRequest)](SqliteConnection& c) {
        c.transaction([&] {
            // The held rows start the set and the answer's ids join it. With an empty answer, only
            // the held rows survive.
            auto keep = heldBack(c, unsentAtRequest);
            for (qint64 id : keepIds)
                keep.insert(id);
            removeAllBut(c, keep);
        });
    });
}

namespace collections_mirror {

std::optional<CollectionRow> read(SqliteConnection& c, qint64 id) {
    auto& statement = c.prepare(selectCollections(u"WHERE id = ?"));
    statement.bindInt(1, id);
    std::optional<CollectionRow> row;
    if (statement.step())
        row = kCollections.read(statement);
    // One step leaves the statement standing on its row; the reset ends that read once the row is
    // copied out.
    statement.reset();
    return row;
}

void write(SqliteConnection& c, const CollectionsTableCompanion& row) {
    upsertRow(c, row);
}

// Sets just the name and icon in an item's copy and keeps its other keys; text that is not valid
// JSON is replaced by a new object starting from the id. IS NOT compares nulls as values, so an
// icon changing to or from null is noticed, which <> would miss. If the collection has no row,
// `shown` is empty and no item changes.
void refreshItemCopies(SqliteConnection& c, qint64 id) {
    // Only the copies that differ are written: a load that changed nothing
    // touches no item.
    auto& statement = c.prepare(QStringLiteral(
        "UPDATE items_table SET collection_json = json_set(CASE WHEN "
        "json_valid(items_table.collection_json) THEN items_table.collection_json ELSE "
        "json_object('id', ?1) END, '$.name', shown.name, '$.icon', shown.icon) "
        "FROM (SELECT name, icon FROM collections_table WHERE id = ?1) AS shown "
        "WHERE items_table.collection_id = ?1 AND (NOT json_valid(items_table.collection_json) "
        "OR json_extract(items_table.collection_json, '$.name') IS NOT shown.name "
        "OR json_extract(items_table.collection_json, '$.icon') IS NOT shown.icon)"));
    statement.bindInt(1, id);
    statement.run();
}

// The walk starts from the id itself, not from its row, so children are found even when the row is
// already gone. With 8 under 5 and 9 under 8, removing 5 deletes all three. UNION drops ids
// already seen, which ends the walk even if parent links form a loop. Items are not touched.
void removeWithDescendants(SqliteConnection& c, qint64 id) {
    auto& statement = c.prepare(QStringLiteral(
        "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT c.id FROM collections_table c "
        "JOIN tree ON c.parent_id = tree.id) "
        "DELETE FROM collections_table WHERE id IN (SELECT id FROM tree)"));
    statement.bindInt(1, id);
    statement.run();
}

// Gives the place after the last sibling: positions 1 and 2.5 give 3.5, and a parent without
// children gives 1. "IS ?" lets the same SQL match a null parent, which "=" would not.
double nextPosition(SqliteConnection& c, std::optional<qint64> parentId) {
    auto& statement = c.prepare(QStringLiteral("SELECT coalesce(max(position), 0) + 1 FROM "
                                               "collections_table WHERE parent_id IS ?"));
    if (parentId)
        statement.bindInt(1, *parentId);
    else
        statement.bindNull(1);
    const double position = statement.step() ? statement.realAt(0) : 1;
    statement.reset();
    return position;
}

// Moves a row and what refers to it from one id to another, typically from the device's to the
// backend's. The examples below take -7 to 42.
void rekey(SqliteConnection& c, qint64 from, qint64 to) {
    const auto run = [&](const QString& sql) {
        auto& statement = c.prepare(sql);
        statement.bindInt(1, from);
        statement.bindInt(2, to);
        statement.run();
    };
    // The backend's row may already be here (a load stored it): it stands
    // for the device's row from now on.
    auto& clash =
        c.prepare(QStringLiteral("DELETE FROM collections_table WHERE id = ?2 AND "
                                 "EXISTS (SELECT 1 FROM collections_table WHERE id = ?1)"));
    // The clashing row has to go before the UPDATE, since two rows cannot share a primary key. The
    // EXISTS test limits this to when the device's row is there to take its place; if -7 is
    // already gone, row 42 stays.
    clash.bindInt(1, from);
    clash.bindInt(2, to);
    clash.run();
    run(QStringLiteral("UPDATE collections_table SET id = ?2 WHERE id = ?1"));
    // A child holds its parent's id twice, in the column and inside the JSON, and both have to
    // change: queries use the first, toCollectionModel the second.
    run(QStringLiteral("UPDATE collections_table SET parent_id = ?2, parent_json = CASE WHEN "
                       "json_valid(parent_json) THEN json_set(parent_json, '$.id', ?2) "
                       "ELSE parent_json END WHERE parent_id = ?1"));
    // Swaps the id wherever it stands in a path: [-7] becomes [42]. Paths without it, and text
    // that is not valid JSON, are left alone.
    run(QStringLiteral(
        "UPDATE collections_table SET path_json = (SELECT json_group_array(CASE WHEN value = ?1 "
        "THEN ?2 ELSE value END) FROM json_each(path_json)) WHERE json_valid(path_json) AND "
        "EXISTS (SELECT 1 FROM json_each(path_json) WHERE value = ?1)"));
    // Items hold the id twice as well, in the column and in their copy of the collection.
    run(QStringLiteral("UPDATE items_table SET collection_id = ?2, collection_json = CASE WHEN "
                       "json_valid(collection_json) THEN json_set(collection_json, '$.id', ?2) "
                       "ELSE collection_json END WHERE collection_id = ?1"));
}

// Unlike removeWithDescendants, this keeps what hung on the row: child collections move to the
// root and items are left without a collection. sendAdd relies on the row's absence to tell a
// discarded parent from one that still waits.
void forget(SqliteConnection& c, qint64 id) {
    const auto run = [&](const QString& sql) {
        auto& statement = c.prepare(sql);
        statement.bindInt(1, id);
        statement.run();
    };
    run(QStringLiteral("DELETE FROM collections_table WHERE id = ?1"));
    run(QStringLiteral(
        "UPDATE collections_table SET parent_id = NULL, parent_json = NULL WHERE parent_id = ?1"));
    run(QStringLiteral("UPDATE items_table SET collection_id = NULL, collection_json = NULL WHERE "
                       "collection_id = ?1"));
}

// Joins the targets of waiting collection changes with the rows that still have a device id, so a
// row the backend has not numbered is included even if no waiting entry names it.
QSet<qint64> unsent(SqliteConnection& c) {
    QSet<qint64> ids;
    for (const auto& target : outbox_store::pendingTargets(c, QStringLiteral("collections.")))
        ids.insert(target.toLongLong());
    auto& made = c.prepare(QStringLiteral("SELECT id FROM collections_table WHERE id < 0"));
    while (made.step())
        ids.insert(made.intAt(0));
    return ids;
}

} // namespace collections_mirror

// Throws when there is no id, as the row could not be keyed. The upsert in upsertRow relies on it
// being set.
CollectionsTableCompanion toCompanion(const CollectionModel& collection) {
    if (!collection.id)
        throw std::invalid_argument("A collection without an id cannot be stored");
    CollectionsTableCompanion companion;
    companion.id = *collection.id;
    companion.createdAt = collection.createdAt;
    companion.name = collection.name;
    companion.parentJson = collection.parent
                               ? std::optional(encodeJson(collection.parent->toLocalJson()))
                               : std::nullopt;
    // A missing path is stored as null and an empty one as [], so the two stay distinct; the
    // children below follow the same rule.
    if (collection.path) {
        QJsonArray path;
        for (qint64 step : *collection.path)
            path.append(step);
        companion.pathJson = std::optional(encodeJson(path));
    } else {
        companion.pathJson = std::optional<QString>();
    }
    companion.breadCrumbJson = encodeList(collection.breadCrumb);
    companion.icon = collection.icon;
    if (collection.children) {
        QJsonArray children;
        for (const auto& child : *collection.children)
            children.append(child.toLocalJson());
        companion.childrenJson = std::optional(encodeJson(children));
    } else {
        companion.childrenJson = std::optional<QString>();
    }
    companion.isPublic = collection.isPublic;
    companion.position = collection.position;
    companion.shareToken = collection.shareToken;
    // Taken from the same parent as parent_json so that the two agree. A parent without an id
    // gives null, which getCollections lists at the root.
    companion.parentId = collection.parent ? collection.parent->id : std::nullopt;
    companion.pinned = collection.pinned;
    return companion;
}

// Rebuilds the model from a row. The parent comes from parent_json alone and parent_id is not
// read, which is why rekey and forget change both columns.
CollectionModel toCollectionModel(const CollectionRow& row) {
    CollectionModel collection;
    collection.id = row.id;
    collection.createdAt = row.createdAt;
    collection.name = row.name;
    const QString parentColumn = QStringLiteral("parent_json");
    if (const auto parent =
            json::optObject(decodeColumn(parentColumn, row.parentJson), parentColumn))
        collection.parent = CollectionModel::fromJson(*parent);
    const QString pathColumn = QStringLiteral("path_json");
    collection.path = json::optIntList(decodeColumn(pathColumn, row.pathJson), pathColumn);
    collection.breadCrumb =
        decodeStringList(QStringLiteral("bread_crumb_json"), row.breadCrumbJson);
    collection.icon = row.icon;
    // The children column holds a list of local JSON objects, the same shape
    // as the "children" key that fromJson reads.
    const QString childrenColumn = QStringLiteral("children");
    // Decoding under the key "children", not the column's name, gives an object that fromJson can
    // read as a collection; only its children are taken over. An empty result leaves them unset.
    const auto children = decodeColumn(childrenColumn, row.childrenJson);
    if (!children.isEmpty())
        collection.children = CollectionModel::fromJson(children).children;
    collection.isPublic = row.isPublic;
    collection.position = row.position;
    collection.shareToken = row.shareToken;
    collection.pinned = row.pinned;
    return collection;
}

} // namespace brinka
