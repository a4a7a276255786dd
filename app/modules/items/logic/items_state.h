#pragma once

#include "core/networking/state_handler.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"

#include <optional>

namespace brinka {

// Everything the items views show: the list (the rows held of it and how
// many it has in all), the outcome of the last change and the list's filter.
// Immutable, compared by value.
struct ItemsState {
    RequestStatus<ItemModel> itemsRequestStatus = RequestStatus<ItemModel>::initial();
    int total = 0;
    UiStatus postItemStatus = UiStatus::initial;
    std::optional<ItemsFilterModel> filter;
    // The mirror was read for the list at least once: only then does an
    // empty list mean an empty library rather than one not read yet.
    bool listRead = false;

    // Replaces the given fields; the filter cannot be reset to absent.
    [[nodiscard]] ItemsState
    copyWith(std::optional<RequestStatus<ItemModel>> newItemsRequestStatus = std::nullopt,
             std::optional<UiStatus> newPostItemStatus = std::nullopt,
             std::optional<ItemsFilterModel> newFilter = std::nullopt) const {
        ItemsState next = *this;
        if (newItemsRequestStatus)
            next.itemsRequestStatus = std::move(*newItemsRequestStatus);
        if (newPostItemStatus)
            next.postItemStatus = *newPostItemStatus;
        if (newFilter)
            next.filter = std::move(newFilter);
        return next;
    }

    bool operator==(const ItemsState&) const = default;
};

} // namespace brinka
