#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <concepts>
#include <memory>
#include <optional>

namespace brinka {

// An optional value kept behind a shared pointer so that a record can hold one
// of its own kind (a collection's parent). Immutable, compared by value.
template <typename T> class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value) : m_value(std::make_shared<const T>(std::move(value))) {}

    [[nodiscard]] bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    [[nodiscard]] const T& operator*() const { return *m_value; }
    [[nodiscard]] const T* operator->() const { return m_value.get(); }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
        if (!a.m_value || !b.m_value)
            return !a.m_value && !b.m_value;
        return a.m_value == b.m_value || *a.m_value == *b.m_value;
    }

private:
    std::shared_ptr<const T> m_value;
};

// A user's folder of saved items. Collections nest through their embedded parent.
struct CollectionModel {
    std::optional<qint64> id;
    std::optional<QDateTime> createdAt;
    std::optional<QString> name;
    SharedOptional<CollectionModel> parent;
    std::optional<QList<qint64>> path;
    std::optional<QStringList> breadCrumb;
    std::optional<QString> icon;
    std::optional<QList<CollectionModel>> children;
    bool isPublic = false;
    double position = 0;
    std::optional<QString> shareToken;
    bool pinned = false;

    // Reads a backend row (with its parent embedded under "parent") as well as
    // the local form written by toLocalJson. Throws JsonFormatError.
    static CollectionModel fromJson(const QJsonObject& json);
    // The backend insert body. QJsonObject keeps its keys sorted, so the order
    // of the keys is not preserved; the backend does not depend on it.
    // userId: the owner written into the row (the signed-in user).
    [[nodiscard]] QJsonObject toJson(const std::optional<QString>& userId) const;
    // The form kept in the local database's JSON columns.
    [[nodiscard]] QJsonObject toLocalJson() const;

    // Replaces only the given values; none of them can be cleared this way.
    [[nodiscard]] CollectionModel
    copyWith(std::optional<QString> newName = std::nullopt,
             std::optional<QList<CollectionModel>> newChildren = std::nullopt,
             std::optional<QStringList> newBreadCrumb = std::nullopt) const;

    // A root has no parent, or a parent that was never saved.
    [[nodiscard]] bool isRoot() const { return !parent || !parent->id; }

    bool operator==(const CollectionModel&) const = default;
};

// Instantiated here so every user of the record sees its comparison.
static_assert(std::equality_comparable<CollectionModel>);

} // namespace brinka
