#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brinka {

class ItemsCubit;

// The items picked for a bulk action, by id, in the order they were picked.
// Leaving the last one out ends the selection mode. Following the items'
// state holder (`items`), an item that leaves the library leaves the
// selection too, whether its row is held in the list's window or not.
class ItemSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool selectMode READ selectMode NOTIFY changed)
    Q_PROPERTY(QStringList ids READ ids NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(brinka::ItemsCubit* items READ items WRITE setItems NOTIFY itemsChanged)
public:
    using QObject::QObject;

    [[nodiscard]] bool selectMode() const { return m_selectMode; }
    [[nodiscard]] QStringList ids() const { return m_ids; }
    [[nodiscard]] int count() const { return static_cast<int>(m_ids.size()); }
    Q_INVOKABLE [[nodiscard]] bool contains(const QString& id) const { return m_ids.contains(id); }

    // A long press: selection mode on, the item in.
    Q_INVOKABLE void select(const QString& id);
    // In when out, out when in; the last one out leaves selection mode.
    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void clear();
    // Leaves these ids out.
    void forget(const QStringList& ids);

    [[nodiscard]] ItemsCubit* items() const { return m_items; }
    void setItems(ItemsCubit* items);

signals:
    void changed();
    void itemsChanged();

private:
    QPointer<ItemsCubit> m_items;
    QMetaObject::Connection m_removed;
    bool m_selectMode = false;
    QStringList m_ids;
};

} // namespace brinka
