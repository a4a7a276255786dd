#pragma once

#include "modules/collections/data/collection_model.h"

#include <QList>
#include <optional>

namespace brinka {

// The ordering rules of collection lists, kept apart from the state holder
// and the views so that each rule can be checked on its own.
namespace collection_ordering {

// Pinned before unpinned; by ascending position within each group. Stable.
[[nodiscard]] QList<CollectionModel> sortedForDisplay(QList<CollectionModel> collections);

// Only the records whose parent is absent or was never saved.
[[nodiscard]] QList<CollectionModel> rootsOf(const QList<CollectionModel>& collections);

// The list as it looks once `id` stands after `prevId` (or, without one,
// before `nextId`; without either, first). A neighbour that is not in the list
// counts as index -1. A list without `id` comes back unchanged.
[[nodiscard]] QList<CollectionModel> placedBetween(QList<CollectionModel> collections, qint64 id,
                                                   std::optional<qint64> nextId,
                                                   std::optional<qint64> prevId);

// The neighbours a dragged row ends up between.
struct DropNeighbours {
    std::optional<qint64> prevId;
    std::optional<qint64> nextId;
    bool operator==(const DropNeighbours&) const = default;
};

// A list reports a drag as the old index and the new index counted before the
// dragged row is taken out. Absent when the indexes are out of range or the
// drop leaves the order as it was.
[[nodiscard]] std::optional<DropNeighbours> dropNeighbours(const QList<qint64>& ids, int oldIndex,
                                                           int newIndex);

// The list after such a drop; out-of-range indexes leave it unchanged.
[[nodiscard]] QList<CollectionModel> movedRow(QList<CollectionModel> collections, int oldIndex,
                                              int newIndex);

} // namespace collection_ordering
} // namespace brinka
