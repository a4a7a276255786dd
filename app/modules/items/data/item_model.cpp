/*
 * Turns backend rows into ItemModel values and back, and derives the display values that go with
 * them: the category's text, the platform's icon and a title made from the link's host. The two
 * JSON directions do not mirror each other. fromJson() reads a nested "collection", the dates and
 * the link health, while toJson() writes "parent_id" and "user_id" and leaves the dates and link
 * health out. Code that sends a model through both must put those values back itself.
 */
#include "modules/items/data/item_model.h"

#include "core/helpers/json_read.h"

#include <QUrl>

namespace brinka {

QString toString(ItemCategory category) {
    switch (category) {
    case ItemCategory::All:
        return QStringLiteral("ItemCategory.all");
    case ItemCategory::Pinned:
        return QStringLiteral("ItemCategory.pinned");
    case ItemCategory::Unsorted:
        return QStringLiteral("ItemCategory.unsorted");
    case ItemCategory::None:
        return QStringLiteral("ItemCategory.none");
    case ItemCategory::Broken:
        return QStringLiteral("ItemCategory.broken");
    }
    // Reached only for a value that is none of the enumerators, such as a cast integer. The switch
    // has no default, so a compiler can warn when a new category is not handled.
    return {};
}

namespace {

// Both members point at string literals, which live as long as the program; nothing is owned.
struct PlatformName {
    const char* name;
    const char* asset;
};

constexpr const char* kYouTube = "assets/icons/youtube-color-svgrepo-com.svg";
constexpr const char* kVimeo = "assets/icons/vimeo-video-svgrepo-com.svg";
constexpr const char* kX = "assets/icons/Xcom.svg";
constexpr const char* kFacebook = "assets/icons/facebook-color-svgrepo-com.svg";
constexpr const char* kLinkedIn = "assets/icons/linkedin-svgrepo-com.svg";
constexpr const char* kInstagram = "assets/icons/instagram-1-svgrepo-com.svg";
constexpr const char* kTikTok = "assets/icons/brand-tiktok-sq-svgrepo-com.svg";
constexpr const char* kWhatsApp = "assets/icons/whatsapp-svgrepo-com.svg";
constexpr const char* kTelegram = "assets/icons/telegram-svgrepo-com.svg";

// Checked in order; the first exact (case-insensitive) match wins.
constexpr PlatformName kPlatformIcons[] = {
    {"youtube", kYouTube},
    {"yt", kYouTube},
    {"youtube.com", kYouTube},
    {"vimeo", kVimeo},
    {"vimeo.com", kVimeo},
    {"vi", kVimeo},
    {"twitter", kX},
    {"x", kX},
    {"twitter.com", kX},
    {"x.com", kX},
    {"X (formerly Twitter)", kX},
    {"facebook", kFacebook},
    {"facebook.com", kFacebook},
    {"fb", kFacebook},
    {"linkedin", kLinkedIn},
    {"linkedin.com", kLinkedIn},
    {"li", kLinkedIn},
    {"instagram", kInstagram},
    {"instagram.com", kInstagram},
    {"ig", kInstagram},
    {"tiktok", kTikTok},
    {"tiktok.com", kTikTok},
    {"tt", kTikTok},
    {"whatsapp", kWhatsApp},
    {"whatsapp.com", kWhatsApp},
    {"wa", kWhatsApp},
    {"telegram", kTelegram},
    {"telegram.com", kTelegram},
    {"tg", kTelegram},
};

} // namespace

QString platformIcon(const std::optional<QString>& platform) {
    if (platform) {
        for (const auto& entry : kPlatformIcons) {
            if (platform->compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
                return QLatin1String(entry.asset);
        }
    }
    return QStringLiteral("assets/icons/globe-svgrepo-com.svg");
}

ItemModel ItemModel::fromJson(const QJsonObject& json) {
    ItemModel item;
    item.id = json::optScalarText(json, QStringLiteral("id"));
    item.createdAt = json::optDate(json, QStringLiteral("created_at"));
    item.updatedAt = json::optDate(json, QStringLiteral("updated_at"));
    item.deletedAt = json::optDate(json, QStringLiteral("deleted_at"));
    item.url = json::optString(json, QStringLiteral("url"));
    item.title = json::optString(json, QStringLiteral("title"));
    item.description = json::optString(json, QStringLiteral("description"));
    item.thumbnailUrl = json::optString(json, QStringLiteral("thumbnail_url"));
    item.contentType = json::optString(json, QStringLiteral("content_type"));
    item.tags = json::optStringList(json, QStringLiteral("tags"));
    // Only the nested object sets the collection. A "parent_id" is not read here, so a row that
    // has just that yields an item without a collection.
    if (const auto collection = json::optObject(json, QStringLiteral("collection")))
        item.collection = CollectionModel::fromJson(*collection);
    item.platform = json::optString(json, QStringLiteral("platform"));
    item.relatedLinks = json::optStringList(json, QStringLiteral("relatedLinks"));
    item.color = json::optString(json, QStringLiteral("color"));
    item.isPinned = json::optBool(json, QStringLiteral("is_pinned")).value_or(false);
    item.linkStatus = json::optString(json, QStringLiteral("link_status"));
    item.linkCheckedAt = json::optDate(json, QStringLiteral("link_checked_at"));
    // The same key is read a second time as text because QDateTime holds milliseconds:
    // "12:00:00.345678" would come back from updatedAt without its last three digits. A value that
    // is not a string leaves this absent.
    if (const auto exact = json.value(QStringLiteral("updated_at")); exact.isString())
        item.updatedAtExact = exact.toString();
    item.editedAt = json::optDate(json, QStringLiteral("edited_at"));
    return item;
}

// Absent fields are written as null rather than left out (only "id" is skipped), so a caller can
// look up the old value of these columns by name, as ItemRepository::edit() does.
QJsonObject ItemModel::toJson(const std::optional<QString>& userId) const {
    QJsonObject json;
    if (id)
        json.insert(QStringLiteral("id"), *id);
    json.insert(QStringLiteral("user_id"), json::orNull(userId));
    json.insert(QStringLiteral("url"), json::orNull(url));
    // Only an absent title is replaced by the host; a title that is present but empty is written
    // as it is.
    json.insert(QStringLiteral("title"), title ? *title : titleFallback());
    json.insert(QStringLiteral("description"), json::orNull(description));
    json.insert(QStringLiteral("thumbnail_url"), json::orNull(thumbnailUrl));
    json.insert(QStringLiteral("content_type"), json::orNull(contentType));
    json.insert(QStringLiteral("tags"), json::orNull(tags));
    // A collection without an id counts as no collection here and also gives null.
    json.insert(QStringLiteral("parent_id"), collection && collection->id
                                                 ? QJsonValue(*collection->id)
                                                 : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("platform"), json::orNull(platform));
    json.insert(QStringLiteral("relatedLinks"), json::orNull(relatedLinks));
    json.insert(QStringLiteral("color"), json::orNull(color));
    json.insert(QStringLiteral("is_pinned"), isPinned);
    return json;
}

ItemModel ItemModel::copyWith(std::optional<CollectionModel> newCollection) const {
    ItemModel copy = *this;
    if (newCollection)
        copy.collection = std::move(newCollection);
    return copy;
}

QString ItemModel::titleFallback() const {
    if (!url || url->isEmpty())
        return {};
    QString text = *url;
    // Without a scheme QUrl takes "example.com/a" for a path and finds no host; with the prefix
    // the host is "example.com".
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    // StrictMode refuses a malformed address instead of repairing it, so a link with a raw space
    // gives an empty title.
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    QString host = parsed.host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

} // namespace brinka
