/*
 * Keeps the list of children under one collection in step with the state holder. Setting the
 * collection only records whose children these are; load() then fills the list, and the three
 * event handlers patch it from the state holder's latest state. Tasks that wait check afterwards
 * that the model still exists, since a tree row can go away in the meantime.
 */
#include "modules/collections/logic/collection_children_model.h"

#include "core/di/service_registry.h"
#include "modules/collections/data/collection_ordering.h"
#include "modules/collections/logic/collection_cubit.h"

#include <QSet>

namespace brinka {

CollectionChildrenModel::CollectionChildrenModel(QObject* parent)
    : CollectionChildrenModel(sl().find<CollectionCubit>().get(), parent) {}

// A null state holder is accepted: nothing is connected, and load() and move() then do nothing.
CollectionChildrenModel::CollectionChildrenModel(CollectionCubit* cubit, QObject* parent)
    : CollectionListModel(parent), m_cubit(cubit) {
    connectTo(cubit);
}

void CollectionChildrenModel::connectTo(CollectionCubit* cubit) {
    if (!cubit)
        return;
    connect(cubit, &CollectionCubit::newSubCollectionChanged, this,
            &CollectionChildrenModel::onNewSubCollection);
    connect(cubit, &CollectionCubit::editedCollectionChanged, this,
            &CollectionChildrenModel::onEditedCollection);
    connect(cubit, &CollectionCubit::deletedCollectionIdChanged, this,
            &CollectionChildrenModel::onDeletedCollection);
}

void CollectionChildrenModel::setCollection(const CollectionValue& collection) {
    setCollection(collection.model());
}

void CollectionChildrenModel::setCollection(const CollectionModel& collection) {
    // An equal collection raises no signal. The children listed so far stay as they are until
    // load() runs.
    if (m_collection == collection)
        return;
    m_collection = collection;
    emit collectionChanged();
}

void CollectionChildrenModel::setReordering(bool value) {
    if (m_reordering == value)
        return;
    m_reordering = value;
    emit reorderingChanged();
}

void CollectionChildrenModel::onNewSubCollection() {
    // Every model hears of every new sub-collection, so one with another parent is ignored here.
    // The check on the own id keeps two absent ids from counting as a match.
    const auto& added = m_cubit->state().newSubCollection;
    if (!added || !added->id || !m_collection.id || !added->parent ||
        added->parent->id != m_collection.id)
        return;
    // The child may be listed already, when a load read it from the local database before this
    // event came.
    if (indexOfId(*added->id) >= 0)
        return;
    auto next = collections();
    next.append(*added);
    setCollections(next);
}

void CollectionChildrenModel::onEditedCollection() {
    const auto& edited = m_cubit->state().editedCollection;
    if (!edited || !edited->id)
        return;
    // The edited collection can be the parent itself, one of the children, or neither, so both
    // places are checked.
    if (edited->id == m_collection.id)
        setCollection(*edited);
    const int row = indexOfId(*edited->id);
    if (row < 0)
        return;
    auto next = collections();
    next[row] = *edited;
    setCollections(next);
}

void CollectionChildrenModel::onDeletedCollection() {
    const auto deleted = m_cubit->state().deletedCollectionId;
    if (!deleted || indexOfId(*deleted) < 0)
        return;
    auto next = collections();
    next.removeIf([&](const CollectionModel& c) { return c.id == deleted; });
    setCollections(next);
}

void CollectionChildrenModel::load() {
    loadTask();
}

QCoro::Task<void> CollectionChildrenModel::loadTask() {
    if (!m_collection.id || !m_cubit)
        co_return;
    QPointer<CollectionChildrenModel> self(this);
    // The id is kept so that an answer for a collection this model has since left is dropped
    // instead of listed under the new one.
    const qint64 parentId = *m_collection.id;
    auto children = co_await m_cubit->localChildren(parentId);
    if (!self || m_collection.id != parentId)
        co_return;
    // The database's version wins for an id found in both places: with 4 and 5 read and 5 and 6
    // held, the list becomes 4, 5, 6. Held children without an id cannot be matched and are
    // appended.
    QSet<qint64> known;
    for (const auto& child : children) {
        if (child.id)
            known.insert(*child.id);
    }
    for (const auto& held : m_collection.children.value_or(QList<CollectionModel>())) {
        if (!held.id || !known.contains(*held.id))
            children.append(held);
    }
    setCollections(children);
}

void CollectionChildrenModel::move(int oldIndex, int newIndex) {
    moveTask(oldIndex, newIndex);
}

QCoro::Task<void> CollectionChildrenModel::moveTask(int oldIndex, int newIndex) {
    QList<qint64> ids;
    for (const auto& child : collections())
        ids.append(child.id.value_or(-1));
    const auto neighbours = collection_ordering::dropNeighbours(ids, oldIndex, newIndex);
    if (!neighbours || ids.at(oldIndex) < 0 || !m_cubit)
        co_return;
    QPointer<CollectionChildrenModel> self(this);
    // The list changes before the wait, so the dropped child does not jump back while the reorder
    // runs.
    setCollections(collection_ordering::movedRow(collections(), oldIndex, newIndex));
    setReordering(true);
    // The child keeps its dropped place whatever the outcome; the next
    // expansion reads the order back from the local database.
    co_await m_cubit->reorderCollectionTask(ids.at(oldIndex), neighbours->nextId,
                                            neighbours->prevId);
    if (self)
        setReordering(false);
}

} // namespace brinka
