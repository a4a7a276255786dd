#include "modules/collections/data/collections_table.h"

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/table_json.h"
#include "core/helpers/json_read.h"

#include <QJsonArray>
#include <QStringBuilder>
#include <set>

namespace brinka {

namespace {

SqlColumns presentColumns(const CollectionsTableCompanion& row) {
    SqlColumns columns;
    addColumn(columns, "id", row.id);
    addColumn(columns, "created_at", row.createdAt);
    addColumn(columns, "name", row.name);
    addColumn(columns, "parent_json", row.parentJson);
    addColumn(columns, "path_json", row.pathJson);
    addColumn(columns, "bread_crumb_json", row.breadCrumbJson);
    addColumn(columns, "icon", row.icon);
    addColumn(columns, "children_json", row.childrenJson);
    addColumn(columns, "is_public", row.isPublic);
    addColumn(columns, "position", row.position);
    addColumn(columns, "share_token", row.shareToken);
    addColumn(columns, "parent_id", row.parentId);
    addColumn(columns, "pinned", row.pinned);
    return columns;
}

constexpr auto kCollectionColumns =
    "id, created_at, name, parent_json, path_json, bread_crumb_json, icon, children_json, "
    "is_public, position, share_token, parent_id, pinned";

CollectionRow readCollectionRow(const SqliteStatement& statement) {
    CollectionRow row;
    row.id = statement.intAt(0);
    row.createdAt = dateAt(statement, 1);
    row.name = statement.optTextAt(2);
    row.parentJson = statement.optTextAt(3);
    row.pathJson = statement.optTextAt(4);
    row.breadCrumbJson = statement.optTextAt(5);
    row.icon = statement.optTextAt(6);
    row.childrenJson = statement.optTextAt(7);
    row.isPublic = statement.intAt(8) != 0;
    row.position = statement.realAt(9);
    row.shareToken = statement.optTextAt(10);
    row.parentId = statement.optIntAt(11);
    row.pinned = statement.intAt(12) != 0;
    return row;
}

QList<CollectionRow> readCollections(SqliteStatement& statement) {
    QList<CollectionRow> rows;
    while (statement.step())
        rows.append(readCollectionRow(statement));
    return rows;
}

} // namespace

QCoro::Task<QList<CollectionRow>> CollectionsTable::getCollections(std::optional<qint64> parentId) {
    return m_db.run<QList<CollectionRow>>([parentId](SqliteConnection& c) {
        const QString select = QLatin1String("SELECT ") % QLatin1String(kCollectionColumns) %
                               QLatin1String(" FROM collections_table WHERE ");
        const QString order = QStringLiteral(" ORDER BY pinned DESC, position ASC");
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
            c.prepare(QLatin1String("SELECT ") % QLatin1String(kCollectionColumns) %
                      u" FROM collections_table WHERE pinned = 1"
                      u" ORDER BY position ASC"));
    });
}

QCoro::Task<> CollectionsTable::upsertCollections(QList<CollectionsTableCompanion> rows) {
    if (rows.isEmpty())
        return AppDatabase::nothingToDo();
    return m_db.run<void>([rows = std::move(rows)](SqliteConnection& c) {
        c.transaction([&] {
            for (const auto& row : rows)
                upsertRow(c, QLatin1StringView("collections_table"), presentColumns(row));
        });
    });
}

QCoro::Task<> CollectionsTable::deleteCollectionLocal(qint64 id) {
    return m_db.run<void>([id](SqliteConnection& c) {
        auto& statement = c.prepare(QStringLiteral("DELETE FROM collections_table WHERE id = ?"));
        statement.bindInt(1, id);
        statement.run();
    });
}

QCoro::Task<std::optional<CollectionRow>> CollectionsTable::getCollectionById(qint64 id) {
    return m_db.run<std::optional<CollectionRow>>([id](SqliteConnection& c) {
        auto& statement = c.prepare(QLatin1String("SELECT ") % QLatin1String(kCollectionColumns) %
                                    u" FROM collections_table WHERE id = ?");
        statement.bindInt(1, id);
        std::optional<CollectionRow> row;
        if (statement.step())
            row = readCollectionRow(statement);
        statement.reset();
        return row;
    });
}

QCoro::Task<> CollectionsTable::deleteCollectionsNotIn(QList<qint64> keepIds) {
    return m_db.run<void>([keepIds = std::move(keepIds)](SqliteConnection& c) {
        const std::set<qint64> keep(keepIds.cbegin(), keepIds.cend());
        c.transaction([&] {
            auto& select = c.prepare(QStringLiteral("SELECT id FROM collections_table"));
            QList<qint64> stale;
            while (select.step()) {
                if (!keep.contains(select.intAt(0)))
                    stale.append(select.intAt(0));
            }
            for (qint64 id : stale) {
                auto& remove =
                    c.prepare(QStringLiteral("DELETE FROM collections_table WHERE id = ?"));
                remove.bindInt(1, id);
                remove.run();
            }
        });
    });
}

CollectionsTableCompanion toCompanion(const CollectionModel& collection) {
    if (!collection.id)
        throw std::invalid_argument("A collection without an id cannot be stored");
    CollectionsTableCompanion companion;
    companion.id = *collection.id;
    companion.createdAt = collection.createdAt;
    companion.name = collection.name;
    companion.parentJson =
        collection.parent ? std::optional(encodeJson(collection.parent->toLocalJson())) : std::nullopt;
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
    companion.parentId = collection.parent ? collection.parent->id : std::nullopt;
    companion.pinned = collection.pinned;
    return companion;
}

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
