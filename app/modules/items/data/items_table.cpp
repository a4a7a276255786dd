#include "modules/items/data/items_table.h"

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/table_json.h"
#include "core/helpers/json_read.h"

#include <QStringBuilder>

namespace brinka {

namespace {

SqlColumns presentColumns(const ItemsTableCompanion& row) {
    SqlColumns columns;
    addColumn(columns, "id", row.id);
    addColumn(columns, "created_at", row.createdAt);
    addColumn(columns, "updated_at", row.updatedAt);
    addColumn(columns, "deleted_at", row.deletedAt);
    addColumn(columns, "url", row.url);
    addColumn(columns, "title", row.title);
    addColumn(columns, "description", row.description);
    addColumn(columns, "thumbnail_url", row.thumbnailUrl);
    addColumn(columns, "content_type", row.contentType);
    addColumn(columns, "tags_json", row.tagsJson);
    addColumn(columns, "collection_json", row.collectionJson);
    addColumn(columns, "collection_id", row.collectionId);
    addColumn(columns, "platform", row.platform);
    addColumn(columns, "related_links_json", row.relatedLinksJson);
    addColumn(columns, "color", row.color);
    addColumn(columns, "is_pinned", row.isPinned);
    addColumn(columns, "updated_at_exact", row.updatedAtExact);
    return columns;
}

constexpr auto kItemColumns =
    "id, created_at, updated_at, deleted_at, url, title, description, thumbnail_url, "
    "content_type, tags_json, collection_json, collection_id, platform, related_links_json, "
    "color, is_pinned, updated_at_exact";

ItemRow readItemRow(const SqliteStatement& statement) {
    ItemRow row;
    row.id = statement.textAt(0);
    row.createdAt = dateAt(statement, 1);
    row.updatedAt = dateAt(statement, 2);
    row.deletedAt = dateAt(statement, 3);
    row.url = statement.optTextAt(4);
    row.title = statement.optTextAt(5);
    row.description = statement.optTextAt(6);
    row.thumbnailUrl = statement.optTextAt(7);
    row.contentType = statement.optTextAt(8);
    row.tagsJson = statement.optTextAt(9);
    row.collectionJson = statement.optTextAt(10);
    row.collectionId = statement.optIntAt(11);
    row.platform = statement.optTextAt(12);
    row.relatedLinksJson = statement.optTextAt(13);
    row.color = statement.optTextAt(14);
    row.isPinned = statement.intAt(15) != 0;
    row.updatedAtExact = statement.optTextAt(16);
    return row;
}

QList<ItemRow> queryItems(SqliteConnection& connection,
                          const std::optional<ItemsFilterModel>& filter) {
    QString sql = QLatin1String("SELECT ") % QLatin1String(kItemColumns) %
                  QLatin1String(" FROM items_table WHERE deleted_at IS NULL");
    std::optional<qint64> collectionId;
    std::optional<QString> pattern;
    if (filter) {
        switch (filter->itemCategory) {
        case ItemCategory::All:
            break;
        case ItemCategory::Pinned:
            sql += QLatin1String(" AND is_pinned = 1");
            break;
        case ItemCategory::Unsorted:
            sql += QLatin1String(" AND collection_id IS NULL");
            break;
        case ItemCategory::None:
            if (filter->parentId) {
                sql += QLatin1String(" AND collection_id = :collection");
                collectionId = filter->parentId;
            }
            break;
        }
        if (filter->searchQ && !filter->searchQ->isEmpty()) {
            // The user's "%" and "_" stay wildcards, as in any LIKE search.
            sql += QLatin1String(" AND (title LIKE :pattern OR description LIKE :pattern)");
            pattern = u'%' + *filter->searchQ + u'%';
        }
    }
    sql += QLatin1String(" ORDER BY is_pinned DESC, created_at DESC");

    auto& statement = connection.prepare(sql);
    int index = 1; // named parameters are numbered in order of first appearance
    if (collectionId)
        statement.bindInt(index++, *collectionId);
    if (pattern)
        statement.bindText(index++, *pattern);
    QList<ItemRow> rows;
    while (statement.step())
        rows.append(readItemRow(statement));
    return rows;
}

} // namespace

QCoro::Task<QList<ItemRow>> ItemsTable::getItems(std::optional<ItemsFilterModel> filter) {
    return m_db.run<QList<ItemRow>>(
        [filter = std::move(filter)](SqliteConnection& c) { return queryItems(c, filter); });
}

QCoro::Task<> ItemsTable::upsertItems(QList<ItemsTableCompanion> rows) {
    if (rows.isEmpty())
        return AppDatabase::nothingToDo();
    return m_db.run<void>([rows = std::move(rows)](SqliteConnection& c) {
        c.transaction([&] {
            for (const auto& row : rows)
                upsertRow(c, QLatin1StringView("items_table"), presentColumns(row));
        });
    });
}

QCoro::Task<> ItemsTable::hardDeleteItems(QStringList ids) {
    if (ids.isEmpty())
        return AppDatabase::nothingToDo();
    return m_db.run<void>([ids = std::move(ids)](SqliteConnection& c) {
        c.transaction([&] {
            for (const auto& id : ids) {
                auto& statement = c.prepare(QStringLiteral("DELETE FROM items_table WHERE id = ?"));
                statement.bindText(1, id);
                statement.run();
            }
        });
    });
}

ItemsTableCompanion toCompanion(const ItemModel& item) {
    if (!item.id)
        throw std::invalid_argument("An item without an id cannot be stored");
    ItemsTableCompanion companion;
    companion.id = *item.id;
    companion.createdAt = item.createdAt;
    companion.updatedAt = item.updatedAt;
    companion.deletedAt = item.deletedAt;
    companion.url = item.url;
    companion.title = item.title;
    companion.description = item.description;
    companion.thumbnailUrl = item.thumbnailUrl;
    companion.contentType = item.contentType;
    companion.tagsJson = encodeList(item.tags);
    companion.collectionJson =
        item.collection ? std::optional(encodeJson(item.collection->toLocalJson())) : std::nullopt;
    companion.collectionId = item.collection ? item.collection->id : std::nullopt;
    companion.platform = item.platform;
    companion.relatedLinksJson = encodeList(item.relatedLinks);
    companion.color = item.color;
    companion.isPinned = item.isPinned;
    companion.updatedAtExact = item.updatedAtExact;
    return companion;
}

ItemModel toItemModel(const ItemRow& row) {
    ItemModel item;
    item.id = row.id;
    item.createdAt = row.createdAt;
    item.updatedAt = row.updatedAt;
    item.deletedAt = row.deletedAt;
    item.url = row.url;
    item.title = row.title;
    item.description = row.description;
    item.thumbnailUrl = row.thumbnailUrl;
    item.contentType = row.contentType;
    item.tags = decodeStringList(QStringLiteral("tags_json"), row.tagsJson);
    const QString collectionColumn = QStringLiteral("collection_json");
    if (const auto collection =
            json::optObject(decodeColumn(collectionColumn, row.collectionJson), collectionColumn))
        item.collection = CollectionModel::fromJson(*collection);
    item.platform = row.platform;
    item.relatedLinks =
        decodeStringList(QStringLiteral("related_links_json"), row.relatedLinksJson);
    item.color = row.color;
    item.isPinned = row.isPinned;
    item.updatedAtExact = row.updatedAtExact;
    return item;
}

} // namespace brinka
