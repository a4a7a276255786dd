#pragma once

#include "modules/collections/data/collection_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace brinka {

namespace ItemCategories {
Q_NAMESPACE

// The category tabs of the library. The order is the index the item queries use.
enum class ItemCategory {
    All,      // every item that is not deleted
    Pinned,   // only pinned items
    Unsorted, // only items in no collection
    None,     // no category: the filter's collection selects the items
    Broken,   // only items whose link was found gone
};
Q_ENUM_NS(ItemCategory)

} // namespace ItemCategories

using ItemCategory = ItemCategories::ItemCategory;

// "ItemCategory.all", "ItemCategory.pinned", ...
[[nodiscard]] QString toString(ItemCategory category);

// The icon asset for a platform name; unknown or missing names get the globe.
[[nodiscard]] QString platformIcon(const std::optional<QString>& platform);

// The marks around the matched words in a search's snippet: control
// characters no readable copy keeps, turned into emphasis by the views.
inline constexpr char16_t kSnippetMarkStart = 0x02;
inline constexpr char16_t kSnippetMarkEnd = 0x03;

// One saved web link with its metadata and the user's additions.
struct ItemModel {
    std::optional<QString> id;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<QString> url;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> contentType;
    std::optional<QStringList> tags;
    std::optional<CollectionModel> collection;
    std::optional<QString> platform;
    std::optional<QStringList> relatedLinks;
    std::optional<QString> color;
    bool isPinned = false;
    // What the last check of the link found: "ok", "gone", or absent while
    // unknown; and when it ran (absent: never checked).
    std::optional<QString> linkStatus;
    std::optional<QDateTime> linkCheckedAt;
    // "updated_at" exactly as the backend wrote it (microseconds and zone):
    // an edit names it to be refused when the row changed since.
    std::optional<QString> updatedAtExact;
    // When the row's newest edit was made, on the backend's clock (the
    // editing device's clock corrected by its offset): what "newer" means
    // when two devices changed one field.
    std::optional<QDateTime> editedAt;

    // Reads a backend row. Throws JsonFormatError for a value of the wrong kind.
    static ItemModel fromJson(const QJsonObject& json);
    // The body sent to the backend (dates are the backend's and never sent).
    // QJsonObject keeps its keys sorted; the backend does not depend on order.
    // userId: the owner written into the row (the signed-in user).
    [[nodiscard]] QJsonObject toJson(const std::optional<QString>& userId) const;

    // Only the collection can change; an absent argument keeps the current one.
    [[nodiscard]] ItemModel
    copyWith(std::optional<CollectionModel> newCollection = std::nullopt) const;

    // The link's host without "www.", for items whose page gave no title.
    // What the device knows beside the row (never stored or sent): a change
    // of it waits to be sent; a field of it holds a conflict note.
    bool waiting = false;
    bool conflicted = false;
    // What a search found in the item's readable copy when it found nothing
    // else (see ItemRow::snippet); absent otherwise.
    std::optional<QString> snippet;

    [[nodiscard]] QString titleFallback() const;
    [[nodiscard]] QString platformIcon() const { return brinka::platformIcon(platform); }
    [[nodiscard]] bool linkGone() const { return linkStatus == QLatin1String(kLinkGone); }

    static constexpr const char* kLinkOk = "ok";
    static constexpr const char* kLinkGone = "gone";

    bool operator==(const ItemModel&) const = default;
};

} // namespace brinka
