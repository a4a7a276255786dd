/*
 * Presents a flat items list as rows of several cards, reading the cards from the source whenever
 * a view asks. The only thing kept about the content is the number of rows announced. Changes in
 * the source reach follow(), which adjusts that number at the end and then marks the touched rows;
 * a new source, a new column count or a source reset goes through reset().
 */
#include "modules/items/logic/item_rows_model.h"

#include <algorithm>
#include <limits>

namespace brinka {

namespace {
// Inserting or removing an item shifts all the items after it into other cells, so the rows from
// there to the end count as changed.
constexpr int kToTheEnd = std::numeric_limits<int>::max();
} // namespace

ItemRowsModel::ItemRowsModel(QObject* parent) : QAbstractListModel(parent) {}

int ItemRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant ItemRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int first = index.row() * m_columns;
    switch (role) {
    case FirstRole:
        return first;
    case CardsRole: {
        // Read from the list as it is now: a row announced but emptied by
        // a removal not yet followed has no cards.
        QVariantList cards;
        if (!m_source)
            return cards;
        const auto& items = m_source->items();
        // The last row may be short: with 3 columns and 7 items, row 2 covers index 6 only, as
        // min(9, 7) ends it at 7.
        const int end = std::min(first + m_columns, static_cast<int>(items.size()));
        for (int i = first; i < end; ++i)
            cards.append(ItemsListModel::toMap(items.at(i)));
        return cards;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ItemRowsModel::roleNames() const {
    return {{FirstRole, "first"}, {CardsRole, "cards"}};
}

bool ItemRowsModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_source && m_source->canFetchMore({});
}

void ItemRowsModel::fetchMore(const QModelIndex& parent) {
    // canFetchMore() also rules out a missing source, which makes the call below valid.
    if (canFetchMore(parent))
        m_source->fetchMore({});
}

void ItemRowsModel::setSource(ItemsListModel* source) {
    if (source == m_source)
        return;
    // Without this the former source would go on driving the rows of the new one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int) { follow(first, kToTheEnd); });
        connect(source, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int) { follow(first, kToTheEnd); });
        connect(source, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int from, int fromLast, const QModelIndex&, int to) {
                    // `to` is where the rows went before their removal.
                    follow(std::min(from, to), std::max(fromLast, to));
                });
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    follow(topLeft.row(), bottomRight.row());
                });
        connect(source, &QAbstractItemModel::modelReset, this, &ItemRowsModel::reset);
        connect(source, &QAbstractItemModel::layoutChanged, this, &ItemRowsModel::reset);
        // Guarded pointers are cleared before destroyed() is emitted, so the reset counts 0 items
        // and leaves no rows.
        connect(source, &QObject::destroyed, this, &ItemRowsModel::reset);
    }
    reset();
    emit sourceChanged();
}

void ItemRowsModel::setColumns(int columns) {
    // Clamped before it is stored, because the row arithmetic divides by m_columns.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    reset();
    emit columnsChanged();
}

void ItemRowsModel::reset() {
    beginResetModel();
    m_rows = rowsFor(sourceCount());
    endResetModel();
}

void ItemRowsModel::follow(int first, int last) {
    const int rowsBefore = m_rows;
    const int rows = rowsFor(sourceCount());
    if (rows > m_rows) {
        // Rows are added and removed only at the end, since the items in between move from cell to
        // cell and not the rows. m_rows has to change between the begin and end calls.
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // Rows inserted just now were read whole; the others that held or now
    // hold a changed index are changed.
    const int lastRow = std::min({last == kToTheEnd ? kToTheEnd : last / m_columns,
                                  rowsBefore - 1, m_rows - 1});
    // With 3 columns, inserting at index 4 of 9 items announces row 3 as new; lastRow is 2 and
    // firstRow 1, so rows 1 and 2 are marked.
    const int firstRow = first / m_columns;
    // Removing the seventh of 7 items in 3 columns drops row 2 and leaves lastRow at 1, so nothing
    // is marked. A first of -1 needs its own test, as it could divide to row 0. The first role
    // depends only on the row and the columns, so just the cards are named.
    if (first >= 0 && firstRow <= lastRow)
        emit dataChanged(index(firstRow), index(lastRow), {CardsRole});
}

} // namespace brinka
