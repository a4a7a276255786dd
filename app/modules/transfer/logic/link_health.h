#pragma once

#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_model.h"
#include "modules/items/extraction/item_extraction.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"

#include <QString>
#include <optional>

namespace brinka::link_health {

// What one fetch says of a link: "gone" for a missing page (404, 410), a
// host that does not exist or a refused connection; "ok" for any answer in
// the 2xx and 3xx ranges; absent when it cannot tell (a time-out, a server
// error, an address that cannot be fetched).
[[nodiscard]] std::optional<QString>
statusOf(const LinkMetadataExtractionProvider::FetchOutcome& outcome);

// A refused connection is tried once more before the link counts as gone:
// a server restarting refuses for a moment.
[[nodiscard]] bool worthRetry(const LinkMetadataExtractionProvider::FetchOutcome& outcome);

// Why a fetch gave no readable copy, for the log and the item's note:
// "HTTP 404", "timed out", the network error's name; `read` when the answer
// came but held no page text.
[[nodiscard]] QString failureOf(const LinkMetadataExtractionProvider::FetchOutcome& outcome,
                                bool read);

// The host a fetch of `url` talks to, for keeping to one fetch per host;
// the address itself when it has none.
[[nodiscard]] QString hostOf(const QString& url);

// The update that fills the item's empty fields from its page, and only
// those: what the user wrote stays. The pin is the item's own; the update
// names the item's version, so a change made meanwhile is not written over.
[[nodiscard]] ItemUpdate fillEmptyFields(const ItemModel& item,
                                         const std::optional<ItemExtraction>& page);

} // namespace brinka::link_health
