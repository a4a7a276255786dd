#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brinka {

class CollectionCubit;

// The view state one collection list shares with the screen around it: the
// root add field, a root reorder in flight, the selected category tab and the
// one expanded root row.
class NestedCollectionsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showAddField READ showAddField WRITE setShowAddField NOTIFY showAddFieldChanged)
    Q_PROPERTY(bool isReordering READ isReordering WRITE setIsReordering NOTIFY isReorderingChanged)
    Q_PROPERTY(int selectedTabIndex READ selectedTabIndex WRITE setSelectedTabIndex NOTIFY
                   selectedTabIndexChanged)
    // double, as a QML number (see CollectionValue's ids).
    Q_PROPERTY(double expandedId READ expandedId WRITE setExpandedId NOTIFY expandedIdChanged)
public:
    // Without a state holder, root reorders go to the registry's.
    explicit NestedCollectionsController(QObject* parent = nullptr);
    explicit NestedCollectionsController(CollectionCubit* cubit, QObject* parent = nullptr);

    [[nodiscard]] bool showAddField() const { return m_showAddField; }
    [[nodiscard]] bool isReordering() const { return m_isReordering; }
    [[nodiscard]] int selectedTabIndex() const { return m_selectedTabIndex; }
    // -1 when no root row is expanded.
    [[nodiscard]] qint64 expandedId() const { return m_expandedId; }

    void setShowAddField(bool value);
    void setIsReordering(bool value);
    void setSelectedTabIndex(int value);
    void setExpandedId(qint64 value);

    // A root row dragged from `oldIndex` to `newIndex` (counted before the row
    // is taken out): asks for the reorder between its new neighbours and
    // holds isReordering while the request is in flight. A drop that changes
    // nothing sends nothing.
    Q_INVOKABLE void reorderRoot(int oldIndex, int newIndex);
    QCoro::Task<void> reorderRootTask(int oldIndex, int newIndex);

signals:
    void showAddFieldChanged();
    void isReorderingChanged();
    void selectedTabIndexChanged();
    void expandedIdChanged();

private:
    [[nodiscard]] CollectionCubit* cubit() const;

    QPointer<CollectionCubit> m_cubit;
    bool m_showAddField = false;
    bool m_isReordering = false;
    int m_selectedTabIndex = 0;
    qint64 m_expandedId = -1;
};

} // namespace brinka
