#pragma once

#include "modules/items/logic/items_list_model.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// The items list cut into rows of `columns` items, for the grid drawn as a
// list of rows: a list view reuses its row delegates (and the cards in each
// row with them) where a grid view builds every card anew. A row gives the
// list index of its first item (`first`) and its items by role name
// (`cards`, up to `columns` of them). The rows follow the list's changes
// as insertions and removals at the end and changed rows, never a reset
// unless the list resets or the columns change.
class ItemRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brinka::ItemsListModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
public:
    enum Roles {
        FirstRole = Qt::UserRole + 1,
        CardsRole,
    };
    Q_ENUM(Roles)

    explicit ItemRowsModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    // The rows' end is the list's end: the next page is the list's.
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    [[nodiscard]] ItemsListModel* source() const { return m_source; }
    void setSource(ItemsListModel* source);
    [[nodiscard]] int columns() const { return m_columns; }
    // At least one.
    void setColumns(int columns);

    // The row holding the list's item at `index`.
    Q_INVOKABLE [[nodiscard]] int rowOf(int index) const { return index < 0 ? -1 : index / m_columns; }

signals:
    void sourceChanged();
    void columnsChanged();

private:
    [[nodiscard]] int rowsFor(int items) const { return (items + m_columns - 1) / m_columns; }
    [[nodiscard]] int sourceCount() const { return m_source ? m_source->count() : 0; }
    // Brings the rows announced to the list's count, and marks the rows
    // from the one holding `first` to the one holding `last` (list indexes,
    // -1 for none; past the end means to the end) as changed.
    void follow(int first, int last);
    void reset();

    QPointer<ItemsListModel> m_source;
    int m_columns = 1;
    // The rows the views were told of; the list may hold more or fewer
    // until follow() has told them.
    int m_rows = 0;
};

} // namespace brinka
