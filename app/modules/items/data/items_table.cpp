#include "modules/items/data/items_table.h"

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/table_json.h"
#include "core/helpers/json_read.h"

#include <QStringBuilder>

namespace brinka {

namespace {

using R = ItemRow;
using W = ItemsTableCompanion;
// items_table: every column named here once (the migrations create them).
const auto kItems = describeTable(
    "items_table", column("id", &R::id, &W::id), column("created_at", &R::createdAt, &W::createdAt),
    column("updated_at", &R::updatedAt, &W::updatedAt),
    column("deleted_at", &R::deletedAt, &W::deletedAt), column("url", &R::url, &W::url),
    column("title", &R::title, &W::title), column("description", &R::description, &W::description),
    column("thumbnail_url", &R::thumbnailUrl, &W::thumbnailUrl),
    column("content_type", &R::contentType, &W::contentType),
    column("tags_json", &R::tagsJson, &W::tagsJson),
    column("collection_json", &R::collectionJson, &W::collectionJson),
    column("collection_id", &R::collectionId, &W::collectionId),
    column("platform", &R::platform, &W::platform),
    column("related_links_json", &R::relatedLinksJson, &W::relatedLinksJson),
    column("color", &R::color, &W::color), column("is_pinned", &R::isPinned, &W::isPinned),
    column("updated_at_exact", &R::updatedAtExact, &W::updatedAtExact));

QList<ItemRow> queryItems(SqliteConnection& connection,
                          const std::optional<ItemsFilterModel>& filter) {
    QString sql =
        u"SELECT " % kItems.selectList() % u" FROM " % kItems.name % u" WHERE deleted_at IS NULL";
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
        rows.append(kItems.read(statement));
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
                kItems.upsert(c, row);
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
