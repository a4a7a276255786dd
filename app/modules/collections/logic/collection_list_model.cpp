#include "modules/collections/logic/collection_list_model.h"

#include "modules/collections/logic/collection_value.h"

#include <QSet>

namespace brinka {

CollectionListModel::CollectionListModel(QObject* parent) : QAbstractListModel(parent) {}

int CollectionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CollectionListModel::data(const QModelIndex& index, int role) const {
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

bool CollectionListModel::hasUniqueIds(const QList<CollectionModel>& rows) {
    QSet<qint64> seen;
    for (const auto& row : rows) {
        if (!row.id || seen.contains(*row.id))
            return false;
        seen.insert(*row.id);
    }
    return true;
}

void CollectionListModel::setCollections(const QList<CollectionModel>& next) {
    const int countBefore = count();
    if (!hasUniqueIds(m_rows) || !hasUniqueIds(next)) {
        beginResetModel();
        m_rows = next;
        endResetModel();
        if (count() != countBefore)
            emit countChanged();
        return;
    }

    QSet<qint64> wanted;
    for (const auto& row : next)
        wanted.insert(*row.id);

    // Rows that are gone, from the bottom up so the indexes stay valid.
    for (int row = count() - 1; row >= 0; --row) {
        if (wanted.contains(*m_rows.at(row).id))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }

    // Then build the wanted order from the top: each target row is already
    // in place, further down (moved up), or new (inserted).
    for (int target = 0; target < next.size(); ++target) {
        const CollectionModel& wantedRow = next.at(target);
        const int current = indexOfId(*wantedRow.id);
        if (current < 0) {
            beginInsertRows(QModelIndex(), target, target);
            m_rows.insert(target, wantedRow);
            endInsertRows();
            continue;
        }
        if (current != target) {
            beginMoveRows(QModelIndex(), current, current, QModelIndex(), target);
            m_rows.move(current, target);
            endMoveRows();
        }
        if (!(m_rows.at(target) == wantedRow)) {
            m_rows[target] = wantedRow;
            const QModelIndex changed = index(target);
            emit dataChanged(changed, changed);
        }
    }
    if (count() != countBefore)
        emit countChanged();
}

} // namespace brinka
