#pragma once

#include "modules/collections/data/collection_model.h"

#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// A collection as QML sees it: read-only properties over the record, which
// QML hands back unchanged to the state holder's operations.
class CollectionValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool valid READ valid CONSTANT)
    // The ids reach QML as double, which is what a QML number is (exact far
    // beyond any row id): Qt 6.4's QML tooling has no type for qint64.
    Q_PROPERTY(double collectionId READ collectionId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool pinned READ pinned CONSTANT)
    Q_PROPERTY(double position READ position CONSTANT)
    Q_PROPERTY(double parentId READ parentId CONSTANT)
    Q_PROPERTY(bool isRoot READ isRoot CONSTANT)
    Q_PROPERTY(QStringList breadCrumb READ breadCrumb CONSTANT)
    Q_PROPERTY(int childCount READ childCount CONSTANT)
public:
    CollectionValue() = default;
    explicit CollectionValue(CollectionModel model) : m_model(std::move(model)), m_valid(true) {}
    explicit CollectionValue(const std::optional<CollectionModel>& model)
        : m_model(model.value_or(CollectionModel{})), m_valid(model.has_value()) {}

    // The text shown for a collection without a name.
    static QString unnamed() { return QStringLiteral("Unnamed Collection"); }

    [[nodiscard]] const CollectionModel& model() const { return m_model; }
    [[nodiscard]] std::optional<CollectionModel> toOptional() const {
        return m_valid ? std::optional(m_model) : std::nullopt;
    }

    [[nodiscard]] bool valid() const { return m_valid; }
    // -1 when the record has none.
    [[nodiscard]] qint64 collectionId() const { return m_model.id.value_or(-1); }
    [[nodiscard]] QString name() const { return m_model.name.value_or(QString()); }
    [[nodiscard]] QString displayName() const { return m_model.name.value_or(unnamed()); }
    [[nodiscard]] QString icon() const { return m_model.icon.value_or(QString()); }
    [[nodiscard]] bool pinned() const { return m_model.pinned; }
    [[nodiscard]] double position() const { return m_model.position; }
    // -1 for a root.
    [[nodiscard]] qint64 parentId() const {
        return m_model.parent ? m_model.parent->id.value_or(-1) : -1;
    }
    [[nodiscard]] bool isRoot() const { return m_model.isRoot(); }
    [[nodiscard]] QStringList breadCrumb() const {
        return m_model.breadCrumb.value_or(QStringList());
    }
    [[nodiscard]] int childCount() const {
        return m_model.children ? int(m_model.children->size()) : 0;
    }

    bool operator==(const CollectionValue&) const = default;

private:
    CollectionModel m_model;
    bool m_valid = false;
};

} // namespace brinka

Q_DECLARE_METATYPE(brinka::CollectionValue)
