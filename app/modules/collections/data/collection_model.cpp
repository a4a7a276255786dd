/*
 * Turns collections from and to JSON in two shapes. fromJson() reads both the backend's rows and
 * the local form, following embedded parents and children recursively. toJson() flattens the
 * parent to an id and writes absent values such as the name as null, while toLocalJson() embeds
 * parent and children whole and leaves absent values out, so that reading it back finds them
 * absent again.
 */
#include "modules/collections/data/collection_model.h"

#include "core/helpers/json_read.h"

#include <QJsonArray>

namespace brinka {

namespace {

// Keeps no list apart from an empty one: the first becomes null, the second [].
QJsonValue intListOrNull(const std::optional<QList<qint64>>& list) {
    if (!list)
        return QJsonValue::Null;
    QJsonArray array;
    for (qint64 value : *list)
        array.append(value);
    return array;
}

// A missing or null key gives nullopt, [] an empty list. Anything else that is not a list of
// objects throws, also from a nested child, so one bad element refuses the whole record instead of
// being skipped.
std::optional<QList<CollectionModel>> readChildren(const QJsonObject& json) {
    const auto value = json.value(QStringLiteral("children"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray())
        throw JsonFormatError(QStringLiteral("\"children\" is not a list"));
    QList<CollectionModel> children;
    for (const auto& element : value.toArray()) {
        if (!element.isObject())
            throw JsonFormatError(QStringLiteral("\"children\" is not a list of objects"));
        children.append(CollectionModel::fromJson(element.toObject()));
    }
    return children;
}

} // namespace

CollectionModel CollectionModel::fromJson(const QJsonObject& json) {
    CollectionModel model;
    model.id = json::optInt(json, QStringLiteral("id"));
    model.createdAt = json::optDate(json, QStringLiteral("created_at"));
    model.name = json::optString(json, QStringLiteral("name"));
    // Recurses until a record has no embedded parent.
    if (const auto parent = json::optObject(json, QStringLiteral("parent")))
        model.parent = fromJson(*parent);
    model.path = json::optIntList(json, QStringLiteral("path"));
    model.breadCrumb = json::optStringList(json, QStringLiteral("breadcrumb"));
    model.icon = json::optString(json, QStringLiteral("icon"));
    model.children = readChildren(json);
    // Absent flags and position fall back to the same defaults as the struct's members.
    model.isPublic = json::optBool(json, QStringLiteral("public")).value_or(false);
    model.position = json::optDouble(json, QStringLiteral("position")).value_or(0.0);
    model.shareToken = json::optString(json, QStringLiteral("share_token"));
    model.pinned = json::optBool(json, QStringLiteral("pinned")).value_or(false);
    return model;
}

// Children and the creation date are not part of this body. id and share_token are left out when
// absent, whereas name, path, breadcrumb and icon are sent as null.
QJsonObject CollectionModel::toJson(const std::optional<QString>& userId) const {
    QJsonObject json;
    if (id)
        json.insert(QStringLiteral("id"), *id);
    json.insert(QStringLiteral("name"), json::orNull(name));
    json.insert(QStringLiteral("user_id"), json::orNull(userId));
    // A parent without an id counts as none, as in isRoot().
    json.insert(QStringLiteral("parent_id"),
                parent && parent->id ? QJsonValue(*parent->id) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("path"), intListOrNull(path));
    json.insert(QStringLiteral("breadcrumb"), json::orNull(breadCrumb));
    json.insert(QStringLiteral("icon"), json::orNull(icon));
    json.insert(QStringLiteral("public"), isPublic);
    json.insert(QStringLiteral("position"), position);
    if (shareToken)
        json.insert(QStringLiteral("share_token"), *shareToken);
    json.insert(QStringLiteral("pinned"), pinned);
    return json;
}

QJsonObject CollectionModel::toLocalJson() const {
    QJsonObject json;
    if (id)
        json.insert(QStringLiteral("id"), *id);
    if (createdAt)
        json.insert(QStringLiteral("created_at"), json::toIsoUtc(*createdAt));
    if (name)
        json.insert(QStringLiteral("name"), *name);
    if (parent)
        json.insert(QStringLiteral("parent"), parent->toLocalJson());
    if (path)
        json.insert(QStringLiteral("path"), intListOrNull(path));
    if (breadCrumb)
        json.insert(QStringLiteral("breadcrumb"), QJsonArray::fromStringList(*breadCrumb));
    if (icon)
        json.insert(QStringLiteral("icon"), *icon);
    // An empty list is written as [] and so stays distinct from absent children.
    if (children) {
        QJsonArray array;
        for (const auto& child : *children)
            array.append(child.toLocalJson());
        json.insert(QStringLiteral("children"), array);
    }
    json.insert(QStringLiteral("public"), isPublic);
    json.insert(QStringLiteral("position"), position);
    if (shareToken)
        json.insert(QStringLiteral("share_token"), *shareToken);
    json.insert(QStringLiteral("pinned"), pinned);
    return json;
}

// An empty name or list is a value and does replace the old one; only nullopt keeps it. The copy
// shares its immutable parent with the original.
CollectionModel CollectionModel::copyWith(std::optional<QString> newName,
                                          std::optional<QList<CollectionModel>> newChildren,
                                          std::optional<QStringList> newBreadCrumb) const {
    CollectionModel copy = *this;
    if (newName)
        copy.name = std::move(newName);
    if (newChildren)
        copy.children = std::move(newChildren);
    if (newBreadCrumb)
        copy.breadCrumb = std::move(newBreadCrumb);
    return copy;
}

} // namespace brinka
