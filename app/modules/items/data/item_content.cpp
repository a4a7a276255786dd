/*
 * Converts a readable copy to a JSON row and back. On the way out, empty strings and invalid dates
 * become JSON null; on the way in, fields without a value fall back to empty strings, invalid
 * dates or zero. Reading also rebuilds what can be derived, so text, word count and reading
 * minutes are settled in that order, each from the one before. Pending state and failed fetches
 * are not part of the row and come back at their defaults.
 */
#include "modules/items/data/item_content.h"

#include "core/helpers/json_read.h"

#include <QJsonArray>

namespace brinka::item_content_json {

namespace {

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue dateOrNull(const QDateTime& date) {
    return date.isValid() ? QJsonValue(json::toIsoUtc(date)) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject toRow(const ItemContent& content) {
    const Article& article = content.article;
    return QJsonObject{
        {QStringLiteral("item_id"), content.itemId},
        {QStringLiteral("text"), textOrNull(article.text)},
        {QStringLiteral("blocks"), article_json::toJson(article.blocks)},
        {QStringLiteral("title"), textOrNull(article.title)},
        {QStringLiteral("byline"), textOrNull(article.byline)},
        {QStringLiteral("published_at"), dateOrNull(article.published)},
        {QStringLiteral("language"), textOrNull(article.language)},
        {QStringLiteral("direction"),
         article.direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr")},
        {QStringLiteral("lead_image"), textOrNull(article.leadImage)},
        {QStringLiteral("word_count"), article.wordCount},
        {QStringLiteral("extracted_at"), dateOrNull(content.extractedAt)},
        {QStringLiteral("extractor_version"), content.extractorVersion},
        {QStringLiteral("updated_at"), textOrNull(content.updatedAt)},
    };
}

// A JsonFormatError from a helper gives up the whole row, so a caller gets a complete copy or
// none, not a half-filled one.
std::optional<ItemContent> fromRow(const QJsonObject& row) {
    try {
        ItemContent content;
        content.itemId = json::optScalarText(row, QStringLiteral("item_id")).value_or(QString());
        if (content.itemId.isEmpty())
            return std::nullopt;
        Article& article = content.article;
        // Read before the text, because the fallback below rebuilds the text from these blocks.
        article.blocks = article_json::fromJson(row.value(QStringLiteral("blocks")).toArray());
        // The text is the blocks' own; a row that carries none gets it back.
        article.text = json::optString(row, QStringLiteral("text")).value_or(QString());
        if (article.text.isEmpty() && !article.blocks.isEmpty())
            article.text = articlePlainText(article.blocks);
        article.title = json::optString(row, QStringLiteral("title")).value_or(QString());
        article.byline = json::optString(row, QStringLiteral("byline")).value_or(QString());
        article.published =
            json::lenientDate(row, QStringLiteral("published_at")).value_or(QDateTime());
        article.language = json::optString(row, QStringLiteral("language")).value_or(QString());
        // Anything but exactly "rtl", an absent value included, reads as left to right.
        article.direction =
            json::optString(row, QStringLiteral("direction")) == QStringLiteral("rtl")
                ? Qt::RightToLeft
                : Qt::LeftToRight;
        // An address with another scheme, such as "data:" or a relative path, leaves leadImage
        // empty while the rest of the row is still used.
        const QString lead = json::optString(row, QStringLiteral("lead_image")).value_or(QString());
        if (lead.startsWith(QStringLiteral("https://")) ||
            lead.startsWith(QStringLiteral("http://")))
            article.leadImage = lead;
        article.wordCount =
            static_cast<int>(json::optInt(row, QStringLiteral("word_count")).value_or(0));
        // A count that is absent, zero or negative is taken from the text instead, which is why
        // the text must be final by now.
        if (article.wordCount <= 0 && !article.text.isEmpty())
            article.wordCount = articleWordCount(article.text);
        // The row has no field for the minutes; they follow from the corrected count.
        article.readingMinutes = articleReadingMinutes(article.wordCount);
        content.extractedAt =
            json::optDate(row, QStringLiteral("extracted_at")).value_or(QDateTime());
        // Without this time state() would call the copy Missing although the row carries an
        // article, so the row is refused.
        if (!content.extractedAt.isValid())
            return std::nullopt;
        content.extractorVersion =
            static_cast<int>(json::optInt(row, QStringLiteral("extractor_version")).value_or(0));
        content.updatedAt = json::optString(row, QStringLiteral("updated_at")).value_or(QString());
        return content;
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

} // namespace brinka::item_content_json
