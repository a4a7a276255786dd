#pragma once

#include "modules/items/data/item_model.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brinka {

class ItemsCubit;

// The links saved more than once: the items whose address (normalised)
// another item has too, as the mirror holds them, group after group (the
// group with the newest item first) and newest first within a group.
// keepOne() deletes the others of an item's group.
class DuplicatesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // How many addresses are saved more than once.
    Q_PROPERTY(int groupCount READ groupCount NOTIFY countChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        GroupRole,          // the shared address, normalised
        DisplayTitleRole,   // the title, else the address
        UrlRole,            // the address as saved
        CollectionNameRole, // "" when unsorted
        SavedOnRole,        // the day it was saved, in the app's language
    };
    Q_ENUM(Roles)

    explicit DuplicatesModel(QObject* parent = nullptr);

    // The state holder that reads the mirror and deletes; by default the app's.
    void setItems(ItemsCubit* items);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] int groupCount() const { return m_groupCount; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    // The items of `id`'s group but itself.
    [[nodiscard]] QStringList othersOf(const QString& id) const;

    Q_INVOKABLE void reload() { reloadTask(); }
    QCoro::Task<void> reloadTask();
    // Deletes the others of the item's group (one bulk delete), then reads
    // the groups again; true once the backend deleted them.
    Q_INVOKABLE void keepOne(const QString& id) { keepOneTask(id); }
    QCoro::Task<bool> keepOneTask(QString id);

signals:
    void countChanged();
    void loadedChanged();
    // keepOne() failed: nothing was deleted.
    void keepFailed();

private:
    struct Row {
        ItemModel item;
        QString group;
    };
    [[nodiscard]] ItemsCubit* items() const;
    void setRows(const QList<ItemModel>& items);

    QPointer<ItemsCubit> m_items;
    QList<Row> m_rows;
    int m_groupCount = 0;
    bool m_loaded = false;
    QMetaObject::Connection m_removed;
};

} // namespace brinka
