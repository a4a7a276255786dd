#pragma once

#include "modules/capture/extraction/page_extraction.h"
#include "modules/items/data/item_model.h"

#include <QString>

namespace brinka {

// A new, unsaved item for `url` filled in from `extraction`; empty texts and
// lists become absent so the backend's own fallbacks apply.
[[nodiscard]] ItemModel itemFromExtraction(const QString& url, const ItemExtraction& extraction);

} // namespace brinka
