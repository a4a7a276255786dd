#pragma once

#include "core/database/schema.h"

namespace brinka {

// The collections' table in the mirror.
[[nodiscard]] SchemaPart collectionsSchema();

} // namespace brinka
