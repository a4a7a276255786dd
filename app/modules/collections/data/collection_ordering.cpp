/*
 * Computes the order of collection lists purely in memory: each function takes a list or ids and
 * returns a new result, with no database or backend involved. Drag and drop is covered from two
 * sides. dropNeighbours turns a drop into the ids the row lands between, while movedRow and
 * placedBetween produce the reordered list, one from indexes and the other from ids.
 */
#include "modules/collections/data/collection_ordering.h"

#include <algorithm>

namespace brinka::collection_ordering {

namespace {

qsizetype indexOfId(const QList<CollectionModel>& collections, std::optional<qint64> id) {
    if (!id)
        return -1;
    const auto it = std::find_if(collections.cbegin(), collections.cend(),
                                 [&](const CollectionModel& c) { return c.id == id; });
    return it == collections.cend() ? -1 : it - collections.cbegin();
}

// With rows A, B, C, dropping B (index 1) at 1 or at 2 changes nothing, because index 2 still
// counts B itself and means "right after B".
bool isNoOpDrop(int oldIndex, int newIndex) {
    return newIndex == oldIndex || newIndex == oldIndex + 1;
}

} // namespace

QList<CollectionModel> sortedForDisplay(QList<CollectionModel> collections) {
    std::stable_sort(collections.begin(), collections.end(),
                     [](const CollectionModel& a, const CollectionModel& b) {
                         // Positions are compared within one group only, so a pinned row at 9
                         // still comes before an unpinned one at 1.
                         if (a.pinned != b.pinned)
                             return a.pinned;
                         return a.position < b.position;
                     });
    return collections;
}

QList<CollectionModel> rootsOf(const QList<CollectionModel>& collections) {
    QList<CollectionModel> roots;
    for (const auto& collection : collections) {
        if (collection.isRoot())
            roots.append(collection);
    }
    return roots;
}

QList<CollectionModel> placedBetween(QList<CollectionModel> collections, qint64 id,
                                     std::optional<qint64> nextId, std::optional<qint64> prevId) {
    const auto from = indexOfId(collections, id);
    if (from < 0)
        return collections;
    // The row is taken out before the neighbours are looked up, so their indexes already fit the
    // shortened list. Moving A after C in A, B, C leaves B, C, finds C at 1 and inserts at 2,
    // giving B, C, A.
    const CollectionModel moved = collections.takeAt(from);
    qsizetype to = 0;
    if (prevId)
        to = indexOfId(collections, prevId) + 1;
    else if (nextId)
        to = indexOfId(collections, nextId);
    // An unknown nextId gives -1, which would be an invalid insert index; it is raised to 0. An
    // unknown prevId has already become 0 through the + 1.
    to = std::clamp<qsizetype>(to, 0, collections.size());
    collections.insert(to, moved);
    return collections;
}

std::optional<DropNeighbours> dropNeighbours(const QList<qint64>& ids, int oldIndex, int newIndex) {
    const int count = int(ids.size());
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return std::nullopt;
    if (isNoOpDrop(oldIndex, newIndex))
        return std::nullopt;
    DropNeighbours neighbours;
    // Indexes count the dragged row still in place, so the rows just before
    // and at the new index are the ones it lands between, moving either way.
    if (newIndex > 0)
        neighbours.prevId = ids.at(newIndex - 1);
    if (newIndex < count)
        neighbours.nextId = ids.at(newIndex);
    return neighbours;
}

QList<CollectionModel> movedRow(QList<CollectionModel> collections, int oldIndex, int newIndex) {
    const int count = int(collections.size());
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return collections;
    const CollectionModel moved = collections.takeAt(oldIndex);
    // Taking the row out shifts the later ones down by one. Moving index 0 to 3 in a list of three
    // inserts at 2, the new end.
    if (oldIndex < newIndex)
        --newIndex;
    collections.insert(newIndex, moved);
    return collections;
}

} // namespace brinka::collection_ordering
