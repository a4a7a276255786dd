#pragma once

#include "modules/capture/article/article.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace brinka {

// An item's readable copy as the mirror keeps it (the item_contents table):
// the article its page held when it was fetched, or the note that the page
// had none ("No readable text on this page"), or, while no copy is made
// yet, how the fetches went so far.
struct ItemContent {
    enum class State {
        // No fetch has given a copy yet: `attempts` failed (`failure` says
        // why), the next is due at `retryAt`.
        Missing,
        // `article` holds the page's article.
        Ready,
        // The page was fetched and had no article (a video, a shop, a PDF).
        NoArticle,
    };

    QString itemId;
    Article article;
    QDateTime extractedAt;
    int extractorVersion = 0;
    // The backend's time of the row, the sync's cursor; empty until sent.
    QString updatedAt;
    // Made on this device and not on the backend yet.
    bool pending = false;
    int attempts = 0;
    QDateTime retryAt;
    QString failure;

    [[nodiscard]] State state() const {
        if (!extractedAt.isValid())
            return State::Missing;
        return article.isEmpty() ? State::NoArticle : State::Ready;
    }

    bool operator==(const ItemContent&) const = default;
};

namespace item_content_json {

// The row as the backend's item_contents table names its columns (item_id,
// text, blocks, title, byline, published_at, language, direction,
// lead_image, word_count, extracted_at, extractor_version, updated_at), the
// form it is sent, synced and exported in. user_id is left to the backend.
[[nodiscard]] QJsonObject toRow(const ItemContent& content);

// The row read back; absent when it names no item or its times do not read.
// Blocks that do not read are skipped (see article_json::fromJson).
[[nodiscard]] std::optional<ItemContent> fromRow(const QJsonObject& row);

} // namespace item_content_json

} // namespace brinka
