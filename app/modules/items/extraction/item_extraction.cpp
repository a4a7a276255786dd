/*
 * Copies what was read from a page into a new item stamped with the current time, turning empty
 * texts and lists into absent values so that "nothing found" has a single form.
 */
#include "modules/items/extraction/item_extraction.h"

#include <QDateTime>

namespace brinka {

namespace {

std::optional<QString> presentText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QStringList> presentList(const QStringList& list) {
    return list.isEmpty() ? std::nullopt : std::optional<QStringList>(list);
}

} // namespace

ItemModel itemFromExtraction(const QString& url, const ItemExtraction& extraction) {
    ItemModel item;
    item.url = url;
    item.title = presentText(extraction.title);
    item.description = presentText(extraction.description);
    // Needs no conversion: this field is already optional in the extraction, so absence passes
    // straight through.
    item.thumbnailUrl = extraction.thumbnailUrl;
    item.contentType = presentText(extraction.contentType);
    item.tags = presentList(extraction.tags);
    item.platform = presentText(extraction.platform);
    item.relatedLinks = presentList(extraction.relatedLinks);
    item.createdAt = QDateTime::currentDateTime();
    // A second clock reading, so it can differ slightly from createdAt even on a new item.
    item.updatedAt = QDateTime::currentDateTime();
    item.isPinned = false;
    return item;
}

} // namespace brinka
