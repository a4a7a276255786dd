/*
 * Defines the shapes in which items and collections pass to and from their tables. Row structs
 * hold what was read, with nullopt for SQL NULL. Companion structs describe a write, wrapping each
 * column in ColumnValue so that a column can also be left out. JSON columns are plain text here;
 * nothing in these types parses or checks it.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <concepts>
#include <optional>
#include <type_traits>

namespace brinka {

// One column of a write record: present (written) or absent (left alone).
// For a nullable column T is itself optional, so "present and NULL" differs
// from "absent".
template <typename T> class ColumnValue {
public:
    ColumnValue() = default; // absent
    // Implicit, so a plain value can be assigned to a companion field and makes it present.
    // Assigning nullopt to a nullable column therefore writes NULL. The first condition leaves
    // copies and moves to the ordinary constructors; the second rejects values T cannot be built
    // from, such as nullopt for a bool column.
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, ColumnValue> && std::constructible_from<T, U&&>)
        ColumnValue(U&& value)
        : m_value(std::in_place, std::forward<U>(value)) {}

    static ColumnValue absent() { return {}; }

    [[nodiscard]] bool isPresent() const { return m_value.has_value(); }
    // Call only when isPresent() is true: dereferencing an empty optional is undefined.
    [[nodiscard]] const T& value() const { return *m_value; }

    // Two absent columns are equal, but an absent one differs from one that is present and NULL.
    bool operator==(const ColumnValue&) const = default;

private:
    std::optional<T> m_value;
};

// A row of items_table as read back.
struct ItemRow {
    QString id;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<QString> url;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> contentType;
    std::optional<QString> tagsJson;
    std::optional<QString> collectionJson;
    // Held beside collectionJson as a separate value; nothing in this struct keeps the two in
    // step.
    std::optional<qint64> collectionId;
    std::optional<QString> platform;
    std::optional<QString> relatedLinksJson;
    std::optional<QString> color;
    bool isPinned = false;
    std::optional<QString> updatedAtExact;

    bool operator==(const ItemRow&) const = default;
};

// A row of collections_table as read back.
struct CollectionRow {
    qint64 id = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QString> name;
    std::optional<QString> parentJson;
    std::optional<QString> pathJson;
    std::optional<QString> breadCrumbJson;
    std::optional<QString> icon;
    std::optional<QString> childrenJson;
    bool isPublic = false;
    double position = 0;
    std::optional<QString> shareToken;
    // Separate from parentJson, so code that changes one must change the other as well.
    std::optional<qint64> parentId;
    bool pinned = false;

    bool operator==(const CollectionRow&) const = default;
};

// A write to items_table; only present columns are written.
struct ItemsTableCompanion {
    // Starts absent like the other fields, so whoever fills the record must set it to say which
    // row is meant.
    ColumnValue<QString> id;
    // Three states: untouched is absent, nullopt writes NULL, and a date writes that date.
    ColumnValue<std::optional<QDateTime>> createdAt;
    ColumnValue<std::optional<QDateTime>> updatedAt;
    ColumnValue<std::optional<QDateTime>> deletedAt;
    ColumnValue<std::optional<QString>> url;
    ColumnValue<std::optional<QString>> title;
    ColumnValue<std::optional<QString>> description;
    ColumnValue<std::optional<QString>> thumbnailUrl;
    ColumnValue<std::optional<QString>> contentType;
    ColumnValue<std::optional<QString>> tagsJson;
    ColumnValue<std::optional<QString>> collectionJson;
    ColumnValue<std::optional<qint64>> collectionId;
    ColumnValue<std::optional<QString>> platform;
    ColumnValue<std::optional<QString>> relatedLinksJson;
    ColumnValue<std::optional<QString>> color;
    // T is not optional here, so the column can be left out but never set to NULL.
    ColumnValue<bool> isPinned;
    ColumnValue<std::optional<QString>> updatedAtExact;

    bool operator==(const ItemsTableCompanion&) const = default;
};

// A write to collections_table; only present columns are written.
struct CollectionsTableCompanion {
    // Absent until set, unlike CollectionRow::id, which starts at 0.
    ColumnValue<qint64> id;
    ColumnValue<std::optional<QDateTime>> createdAt;
    ColumnValue<std::optional<QString>> name;
    ColumnValue<std::optional<QString>> parentJson;
    ColumnValue<std::optional<QString>> pathJson;
    ColumnValue<std::optional<QString>> breadCrumbJson;
    ColumnValue<std::optional<QString>> icon;
    ColumnValue<std::optional<QString>> childrenJson;
    ColumnValue<bool> isPublic;
    ColumnValue<double> position;
    ColumnValue<std::optional<QString>> shareToken;
    ColumnValue<std::optional<qint64>> parentId;
    ColumnValue<bool> pinned;

    bool operator==(const CollectionsTableCompanion&) const = default;
};

} // namespace brinka
