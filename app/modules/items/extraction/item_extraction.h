#pragma once

#include "modules/items/data/item_model.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brinka {

// What a page says about itself, before it becomes an item.
struct ItemExtraction {
    QString title;
    QString description;
    QString contentType; // "video", "article", "other", or empty when the page has no og:type
    QStringList tags;
    QString platform;
    QStringList relatedLinks;
    std::optional<QString> thumbnailUrl;

    // The result when no page text was obtained: everything empty.
    [[nodiscard]] static ItemExtraction empty() { return {}; }

    bool operator==(const ItemExtraction&) const = default;
};

// A new, unsaved item for `url` filled in from `extraction`; empty texts and
// lists become absent so the backend's own fallbacks apply.
[[nodiscard]] ItemModel itemFromExtraction(const QString& url, const ItemExtraction& extraction);

} // namespace brinka
