#pragma once

#include "modules/capture/article/article.h"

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
    // The page's readable copy, made from the same bytes (empty when the page
    // has none); absent when no page was fetched or read.
    std::optional<Article> article;

    // The result when no page text was obtained: everything empty.
    [[nodiscard]] static ItemExtraction empty() { return {}; }

    bool operator==(const ItemExtraction&) const = default;
};

} // namespace brinka
