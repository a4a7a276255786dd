#pragma once

#include "core/networking/state_handler.h"
#include "modules/collections/data/collection_model.h"

#include <QList>
#include <QString>
#include <concepts>
#include <functional>
#include <optional>

namespace brinka {

// Settles the record's comparison before any list of records is compared:
// g++ 12 otherwise meets the record's self-reference halfway through QList's
// constrained operator== and rejects the comparison.
static_assert(std::equality_comparable<CollectionModel>);

using CollectionsStatus = RequestStatus<CollectionModel>;

// The one immutable state of the collections state holder.
struct CollectionState {
    CollectionsStatus getCollections = CollectionsStatus::initial(); // the roots, display order
    CollectionsStatus getPinnedCollections = CollectionsStatus::initial();
    UiStatus addCollectionStatus = UiStatus::initial;
    UiStatus reorderStatus = UiStatus::initial;
    std::optional<QString> error;
    std::optional<CollectionModel> collectionOfInterest;
    // The last events; they keep their value until another event replaces it.
    std::optional<CollectionModel> newSubCollection;
    std::optional<CollectionModel> editedCollection;
    std::optional<qint64> deletedCollectionId;

    using OfInterest = std::function<std::optional<CollectionModel>()>;

    // An absent argument keeps the current value. `collectionOfInterest` takes
    // a function so that it can also be set to absent.
    [[nodiscard]] CollectionState
    copyWith(std::optional<CollectionsStatus> newGetCollections = std::nullopt,
             std::optional<CollectionsStatus> newGetPinnedCollections = std::nullopt,
             std::optional<UiStatus> newAddCollectionStatus = std::nullopt,
             std::optional<UiStatus> newReorderStatus = std::nullopt,
             std::optional<QString> newError = std::nullopt,
             const OfInterest& newCollectionOfInterest = nullptr,
             std::optional<CollectionModel> newNewSubCollection = std::nullopt,
             std::optional<CollectionModel> newEditedCollection = std::nullopt,
             std::optional<qint64> newDeletedCollectionId = std::nullopt) const {
        CollectionState next = *this;
        if (newGetCollections)
            next.getCollections = std::move(*newGetCollections);
        if (newGetPinnedCollections)
            next.getPinnedCollections = std::move(*newGetPinnedCollections);
        if (newAddCollectionStatus)
            next.addCollectionStatus = *newAddCollectionStatus;
        if (newReorderStatus)
            next.reorderStatus = *newReorderStatus;
        if (newError)
            next.error = std::move(newError);
        if (newCollectionOfInterest)
            next.collectionOfInterest = newCollectionOfInterest();
        if (newNewSubCollection)
            next.newSubCollection = std::move(newNewSubCollection);
        if (newEditedCollection)
            next.editedCollection = std::move(newEditedCollection);
        if (newDeletedCollectionId)
            next.deletedCollectionId = newDeletedCollectionId;
        return next;
    }

    bool operator==(const CollectionState&) const = default;
};

} // namespace brinka
