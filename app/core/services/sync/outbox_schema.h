#pragma once

#include "core/database/schema.h"

namespace brinka {

// The outbox's tables in the mirror: the changes waiting and the backend's
// ids of rows the device made.
[[nodiscard]] SchemaPart outboxSchema();

} // namespace brinka
