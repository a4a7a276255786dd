/*
 * Keeps view flags whose setters signal only on a real change, and turns a root row's drop into a
 * reorder request. The drop goes from reorderRoot to reorderRootTask, which takes the ids from the
 * cubit, finds the new neighbours and awaits the cubit's reorder. The cubit is held weakly, so
 * cubit() gives null once it is destroyed.
 */
#include "modules/collections/logic/nested_collections_controller.h"

#include "core/di/service_registry.h"
#include "modules/collections/data/collection_ordering.h"
#include "modules/collections/logic/collection_cubit.h"

namespace brinka {

NestedCollectionsController::NestedCollectionsController(QObject* parent)
    : QObject(parent), m_cubit(sl().find<CollectionCubit>().get()) {}

NestedCollectionsController::NestedCollectionsController(CollectionCubit* cubit, QObject* parent)
    : QObject(parent), m_cubit(cubit) {}

CollectionCubit* NestedCollectionsController::cubit() const {
    return m_cubit.data();
}

void NestedCollectionsController::setShowAddField(bool value) {
    if (m_showAddField == value)
        return;
    m_showAddField = value;
    emit showAddFieldChanged();
}

void NestedCollectionsController::setIsReordering(bool value) {
    if (m_isReordering == value)
        return;
    m_isReordering = value;
    emit isReorderingChanged();
}

void NestedCollectionsController::setSelectedTabIndex(int value) {
    if (m_selectedTabIndex == value)
        return;
    m_selectedTabIndex = value;
    emit selectedTabIndexChanged();
}

void NestedCollectionsController::setExpandedId(qint64 value) {
    if (m_expandedId == value)
        return;
    m_expandedId = value;
    emit expandedIdChanged();
}

void NestedCollectionsController::reorderRoot(int oldIndex, int newIndex) {
    reorderRootTask(oldIndex, newIndex);
}

QCoro::Task<void> NestedCollectionsController::reorderRootTask(int oldIndex, int newIndex) {
    // The controller may be destroyed during the await below; this guard tells whether its flag
    // can still be cleared.
    QPointer<NestedCollectionsController> self(this);
    CollectionCubit* holder = cubit();
    if (!holder)
        co_return;
    QList<qint64> ids;
    // A root without an id still takes a place as -1, so list positions keep matching the row
    // indexes.
    for (const auto& root : holder->rootCollections()->collections())
        ids.append(root.id.value_or(-1));
    const auto neighbours = collection_ordering::dropNeighbours(ids, oldIndex, newIndex);
    if (!neighbours || ids.at(oldIndex) < 0)
        co_return;
    // Set only after the early returns, so a drop that sends nothing never raises the flag.
    setIsReordering(true);
    // The state holder publishes the new order at once and restores the old
    // one if the backend refuses.
    co_await holder->reorderCollectionTask(ids.at(oldIndex), neighbours->nextId,
                                           neighbours->prevId);
    if (self)
        setIsReordering(false);
}

} // namespace brinka
