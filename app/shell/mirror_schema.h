#pragma once

#include "core/database/schema.h"

namespace brinka {

// The tables of every feature in the mirror file, in the order they are made.
[[nodiscard]] QList<SchemaPart> mirrorSchema();

// The version a mirror file of this build has.
[[nodiscard]] int mirrorSchemaVersion();

} // namespace brinka
