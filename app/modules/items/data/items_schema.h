#pragma once

#include "core/database/schema.h"

namespace brinka {

// The items' tables in the mirror: the rows, their list indexes and search
// index, and the conflict notes.
[[nodiscard]] SchemaPart itemsSchema();

} // namespace brinka
