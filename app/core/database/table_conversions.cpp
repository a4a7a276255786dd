/*
 * Converts items and collections between their models and the records of their tables. Writing
 * turns lists and nested collections into compact JSON text and marks every column present, with
 * NULL for a missing optional. Reading parses that text, wraps it under a column name and lets the
 * JSON readers check its kind. The parent and collection ids are written beside the JSON but not
 * used when a model is rebuilt.
 */
#include "core/database/table_conversions.h"

#include "core/helpers/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace brinka {

namespace {

QString encode(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString encode(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Keeps a missing list apart from an empty one: nullopt stays nullopt and is stored as NULL, while
// an empty list becomes the text [].
std::optional<QString> encodeList(const std::optional<QStringList>& list) {
    if (!list)
        return std::nullopt;
    return encode(QJsonArray::fromStringList(*list));
}

// Parses a JSON column and files the value under the column's name, so the
// JSON readers can check its kind and name the column when it is wrong.
QJsonObject decodeColumn(const QString& column, const std::optional<QString>& text) {
    // A NULL column yields an object without the key, which differs from a stored empty list: that
    // yields the key with an empty array.
    if (!text)
        return {};
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatError(
            QStringLiteral("\"%1\" is not valid JSON: %2").arg(column, error.errorString()));
    // The text ["a"] in tags_json becomes {"tags_json": ["a"]}. An object is wrapped the same way,
    // so callers look up one key whatever the kind.
    return QJsonObject{{column, document.isArray() ? QJsonValue(document.array())
                                                   : QJsonValue(document.object())}};
}

// The name is used twice, as the key that decodeColumn files the value under and as the key the
// reader looks up, so both must be the same.
std::optional<QStringList> decodeStringList(const QString& column,
                                            const std::optional<QString>& text) {
    return json::optStringList(decodeColumn(column, text), column);
}

} // namespace

// The id is checked before anything is copied, so the dereference below always has a value. A
// field added to the model must be set here and in toItemModel, or it is lost on a round trip.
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
    // The whole collection is kept as JSON, from which toItemModel rebuilds it. Without a
    // collection the column is present and NULL, so an upsert clears an old value instead of
    // leaving it.
    companion.collectionJson =
        item.collection ? std::optional(encode(item.collection->toLocalJson())) : std::nullopt;
    // Repeats the id from the JSON in a column of its own. It is NULL when there is no collection
    // and also when the collection has no id.
    companion.collectionId = item.collection ? item.collection->id : std::nullopt;
    companion.platform = item.platform;
    companion.relatedLinksJson = encodeList(item.relatedLinks);
    companion.color = item.color;
    companion.isPinned = item.isPinned;
    companion.updatedAtExact = item.updatedAtExact;
    return companion;
}

// Scalar columns are copied across and JSON columns decoded. The row's collectionId is not read:
// the collection, with its id, comes from collection_json alone.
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

CollectionsTableCompanion toCompanion(const CollectionModel& collection) {
    if (!collection.id)
        throw std::invalid_argument("A collection without an id cannot be stored");
    CollectionsTableCompanion companion;
    companion.id = *collection.id;
    companion.createdAt = collection.createdAt;
    companion.name = collection.name;
    companion.parentJson =
        collection.parent ? std::optional(encode(collection.parent->toLocalJson())) : std::nullopt;
    // Built by hand because fromStringList takes only strings: the steps 1, 4, 9 are stored as
    // [1,4,9]. An empty path is stored as [], a missing one as NULL.
    if (collection.path) {
        QJsonArray path;
        for (qint64 step : *collection.path)
            path.append(step);
        companion.pathJson = std::optional(encode(path));
    } else {
        // An empty optional assigned here means present and NULL. A default-constructed
        // ColumnValue would mean absent, and an upsert would then leave the old path in place.
        companion.pathJson = std::optional<QString>();
    }
    companion.breadCrumbJson = encodeList(collection.breadCrumb);
    companion.icon = collection.icon;
    if (collection.children) {
        QJsonArray children;
        // Each child is written with toLocalJson, the form that toCollectionModel later hands back
        // to fromJson.
        for (const auto& child : *collection.children)
            children.append(child.toLocalJson());
        companion.childrenJson = std::optional(encode(children));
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

// Reverses toCompanion. The row's parentId is not read; the parent is rebuilt from parent_json.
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
    // The object is empty only when the column was NULL, and children then stays unset. A stored
    // [] still has the key, so it goes through fromJson, and only the children of that temporary
    // model are kept.
    if (!children.isEmpty())
        collection.children = CollectionModel::fromJson(children).children;
    collection.isPublic = row.isPublic;
    collection.position = row.position;
    collection.shareToken = row.shareToken;
    collection.pinned = row.pinned;
    return collection;
}

} // namespace brinka
