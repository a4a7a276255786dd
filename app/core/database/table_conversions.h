#pragma once

#include "core/database/tables.h"
#include "modules/collections/data/collection_model.h"
#include "modules/items/data/item_model.h"

namespace brinka {

// Every column is marked present, so an upsert replaces the whole row.
// Both throw std::invalid_argument for a record without an id.
[[nodiscard]] ItemsTableCompanion toCompanion(const ItemModel& item);
[[nodiscard]] CollectionsTableCompanion toCompanion(const CollectionModel& collection);

// Throw JsonFormatError when a JSON column does not hold what it should.
[[nodiscard]] ItemModel toItemModel(const ItemRow& row);
[[nodiscard]] CollectionModel toCollectionModel(const CollectionRow& row);

} // namespace brinka
