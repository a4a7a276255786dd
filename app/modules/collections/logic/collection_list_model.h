#pragma once

#include "modules/collections/data/collection_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <concepts>

namespace brinka {

// Settles the record's comparison before any list of records is compared:
// g++ 12 otherwise meets the record's self-reference halfway through QList's
// constrained operator== and rejects the comparison.
static_assert(std::equality_comparable<CollectionModel>);

// A list of collections for QML, keyed by id. A new list is applied as the
// inserts, removals, moves and changes that turn the old one into it, so
// delegates keep their state (expansion, drag, focus) across updates.
class CollectionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by Collections")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CollectionIdRole = Qt::UserRole + 1, // qint64, -1 without an id
        NameRole,                            // the stored name, empty when absent
        DisplayNameRole,                     // the name or "Unnamed Collection"
        IconRole,                            // the emoji, empty when absent
        PinnedRole,
        PositionRole,
        ParentIdRole,   // qint64, -1 for a root
        BreadCrumbRole, // QStringList
        IsRootRole,
        CollectionRole, // the whole record as a CollectionValue
    };
    Q_ENUM(Role)

    explicit CollectionListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index,
                                int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<CollectionModel>& collections() const { return m_rows; }
    // The row of the collection with this id, or -1.
    Q_INVOKABLE int indexOfId(qint64 id) const;
    // The record at `row` as a CollectionValue (invalid when out of range).
    Q_INVOKABLE QVariant get(int row) const;

    // Applies `next` by diffing against the current rows. Records without an
    // id, or with an id that occurs twice, cannot be matched and make it fall
    // back to a reset.
    void setCollections(const QList<CollectionModel>& next);

signals:
    void countChanged();

private:
    friend struct ListDiff;

    QList<CollectionModel> m_rows;
};

// QAbstractItemModel as QML's tooling sees it: Qt 6.4 describes no type for
// it, so without this qmllint cannot resolve the base of a list model that a
// view creates (CollectionChildrenModel).
struct AbstractItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

} // namespace brinka
