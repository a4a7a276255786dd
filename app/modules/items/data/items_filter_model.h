#pragma once

#include "modules/items/data/item_model.h"

#include <QString>
#include <functional>
#include <optional>

namespace brinka {

// The items list's filter: search text, collection and category tab.
struct ItemsFilterModel {
    std::optional<QString> searchQ; // absent or empty: no search
    std::optional<qint64> parentId; // only used with ItemCategory::None
    ItemCategory itemCategory = ItemCategory::All;

    // parentId and searchQ are given as functions so that a caller can set
    // them to absent; a function not given keeps the old value.
    [[nodiscard]] ItemsFilterModel
    copyWith(std::optional<ItemCategory> newCategory = std::nullopt,
             const std::function<std::optional<qint64>()>& newParentId = {},
             const std::function<std::optional<QString>()>& newSearchQ = {}) const;

    bool operator==(const ItemsFilterModel&) const = default;
};

} // namespace brinka
