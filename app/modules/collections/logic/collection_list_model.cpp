/*
 * Serves collection records to QML views, one row per record. Role reads and get() both wrap the
 * stored record in a CollectionValue, so they agree on what an absent field looks like. The rows
 * change only in setCollections, which passes them to ListDiff together with the model.
 */
#include "modules/collections/logic/collection_list_model.h"

#include "core/helpers/list_diff.h"

#include "modules/collections/logic/collection_value.h"

#include <QSet>

namespace brinka {

CollectionListModel::CollectionListModel(QObject* parent) : QAbstractListModel(parent) {}

int CollectionListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children: a valid parent must give 0, or the flat list would look like a tree.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CollectionListModel::data(const QModelIndex& index, int role) const {
    // Also rejects a row past the end, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CollectionValue value(m_rows.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole:
        return value.displayName();
    case CollectionIdRole:
        return value.collectionId();
    case NameRole:
        return value.name();
    case IconRole:
        return value.icon();
    case PinnedRole:
        return value.pinned();
    case PositionRole:
        return value.position();
    case ParentIdRole:
        return value.parentId();
    case BreadCrumbRole:
        return value.breadCrumb();
    case IsRootRole:
        return value.isRoot();
    case CollectionRole:
        return QVariant::fromValue(value);
    default:
        return {};
    }
}

QHash<int, QByteArray> CollectionListModel::roleNames() const {
    return {
        {CollectionIdRole, "collectionId"},
        {NameRole, "name"},
        {DisplayNameRole, "displayName"},
        {IconRole, "icon"},
        {PinnedRole, "pinned"},
        {PositionRole, "position"},
        {ParentIdRole, "parentId"},
        {BreadCrumbRole, "breadCrumb"},
        {IsRootRole, "isRoot"},
        {CollectionRole, "collection"},
    };
}

// An absent id equals no number, so looking up -1 does not find a record without one; with
// duplicates the first row wins.
int CollectionListModel::indexOfId(qint64 id) const {
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == id)
            return int(row);
    }
    return -1;
}

QVariant CollectionListModel::get(int row) const {
    if (row < 0 || row >= m_rows.size())
        return QVariant::fromValue(CollectionValue());
    return QVariant::fromValue(CollectionValue(m_rows.at(row)));
}

void CollectionListModel::setCollections(const QList<CollectionModel>& next) {
    // Taken first because apply changes m_rows; going from 3 rows to 3 others emits no
    // countChanged.
    const int countBefore = count();
    // A row without an id (none reaches the lists) counts as -1.
    ListDiff::apply(*this, m_rows, next,
                    [](const CollectionModel& row) { return row.id.value_or(-1); });
    if (count() != countBefore)
        emit countChanged();
}

} // namespace brinka
