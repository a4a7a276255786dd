#pragma once

#include "modules/collections/logic/collection_list_model.h"
#include "modules/collections/logic/collection_value.h"

#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brinka {

class CollectionCubit;

// The children of one expanded tree row. Loaded from the local database on
// each expansion, then kept current by the state holder's events (a new
// sub-collection, an edit, a delete) while the row exists. A child dragged to
// a new place stays there while the reorder is sent. (The base is named in
// full so the QML type information finds it and knows the list's `count`.)
class CollectionChildrenModel : public brinka::CollectionListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brinka::CollectionValue collection READ collection WRITE setCollection NOTIFY
                   collectionChanged)
    Q_PROPERTY(bool reordering READ reordering NOTIFY reorderingChanged)
public:
    // Without a state holder: the registry's.
    explicit CollectionChildrenModel(QObject* parent = nullptr);
    explicit CollectionChildrenModel(CollectionCubit* cubit, QObject* parent = nullptr);

    // The row's own collection; an edit of it replaces it.
    [[nodiscard]] CollectionValue collection() const { return CollectionValue(m_collection); }
    void setCollection(const CollectionValue& collection);
    void setCollection(const CollectionModel& collection);
    // A child reorder is in flight; the children ignore input meanwhile.
    [[nodiscard]] bool reordering() const { return m_reordering; }

    // Reads the children from the local database, followed by any children
    // the record itself holds that the database does not.
    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();

    // A child dragged from `oldIndex` to `newIndex` (counted before it is
    // taken out): shows the new order at once and sends the reorder.
    Q_INVOKABLE void move(int oldIndex, int newIndex);
    QCoro::Task<void> moveTask(int oldIndex, int newIndex);

signals:
    void collectionChanged();
    void reorderingChanged();

private:
    void connectTo(CollectionCubit* cubit);
    void onNewSubCollection();
    void onEditedCollection();
    void onDeletedCollection();
    void setReordering(bool value);

    QPointer<CollectionCubit> m_cubit;
    CollectionModel m_collection;
    bool m_reordering = false;
};

} // namespace brinka
