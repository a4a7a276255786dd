/*
 * Builds a changed copy of the list's filter and leaves the original untouched.
 */
#include "modules/items/data/items_filter_model.h"

namespace brinka {

ItemsFilterModel
ItemsFilterModel::copyWith(std::optional<ItemCategory> newCategory,
                           const std::function<std::optional<qint64>()>& newParentId,
                           const std::function<std::optional<QString>()>& newSearchQ) const {
    ItemsFilterModel copy = *this;
    if (newCategory)
        copy.itemCategory = *newCategory;
    // Tests whether a function was given, not what it returns: one that returns nullopt clears
    // parentId.
    if (newParentId)
        copy.parentId = newParentId();
    if (newSearchQ)
        copy.searchQ = newSearchQ();
    return copy;
}

} // namespace brinka
