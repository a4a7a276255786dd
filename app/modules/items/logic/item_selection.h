#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// The items picked for a bulk action, in the order they were picked. Leaving
// the last one out ends the selection mode.
class ItemSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool selectMode READ selectMode NOTIFY changed)
    Q_PROPERTY(QStringList ids READ ids NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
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

signals:
    void changed();

private:
    bool m_selectMode = false;
    QStringList m_ids;
};

} // namespace brinka
