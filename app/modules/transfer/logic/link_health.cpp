/*
 * Turns the outcome of one page fetch into a link status, a retry decision, a failure text, and an
 * update for the item's blank fields. The functions keep no state and can be called in any order.
 * An absent status means the fetch proved nothing either way, not that the link is bad.
 */
#include "modules/transfer/logic/link_health.h"

#include <QMetaEnum>
#include <QUrl>

namespace brinka::link_health {

using Outcome = LinkMetadataExtractionProvider::FetchOutcome;

std::optional<QString> statusOf(const Outcome& outcome) {
    if (!outcome.fetchable || outcome.timedOut)
        return std::nullopt;
    // Other errors fall through to the HTTP status, so a 404 that also arrives as a network error
    // still counts as gone.
    switch (outcome.error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
        return QString::fromLatin1(ItemModel::kLinkGone);
    default:
        break;
    }
    if (outcome.status == 404 || outcome.status == 410)
        return QString::fromLatin1(ItemModel::kLinkGone);
    if (outcome.status >= 200 && outcome.status < 400)
        return QString::fromLatin1(ItemModel::kLinkOk);
    return std::nullopt;
}

bool worthRetry(const Outcome& outcome) {
    return outcome.fetchable && !outcome.timedOut &&
           outcome.error == QNetworkReply::ConnectionRefusedError;
}

QString failureOf(const LinkMetadataExtractionProvider::FetchOutcome& outcome, bool read) {
    if (!outcome.fetchable)
        return QStringLiteral("not a web address");
    if (outcome.timedOut)
        return QStringLiteral("timed out");
    // Tested before the status, so a fetched page without text is not reported as "HTTP 200". An
    // empty result means no failure.
    if (outcome.page)
        return read ? QString() : QStringLiteral("the page held no text");
    if (outcome.status != 0)
        return QStringLiteral("HTTP %1").arg(outcome.status);
    // valueToKey() gives null for a value the enum does not name, hence the numeric fallback.
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(outcome.error);
    return name ? QString::fromLatin1(name) : QStringLiteral("network error %1").arg(outcome.error);
}

QString hostOf(const QString& url) {
    const QString host = QUrl(url).host().toLower();
    return host.isEmpty() ? url : host;
}

namespace {

bool isEmpty(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// The page's text for a field the item has empty; absent otherwise.
std::optional<QString> fill(const std::optional<QString>& mine, const QString& page) {
    if (!isEmpty(mine) || page.trimmed().isEmpty())
        return std::nullopt;
    return page;
}

} // namespace

ItemUpdate fillEmptyFields(const ItemModel& item, const std::optional<ItemExtraction>& page) {
    ItemUpdate update;
    // Set before the early return, so an update without a page carries the version too.
    update.expectedUpdatedAt = item.updatedAtExact;
    if (!page)
        return update;
    // A title that is only the link's host stood in for the page's own (an
    // item saved while the page could not be fetched).
    const bool standIn =
        item.title && !item.title->isEmpty() && *item.title == item.titleFallback();
    update.title = fill(standIn ? std::nullopt : item.title, page->title);
    update.description = fill(item.description, page->description);
    update.contentType = fill(item.contentType, page->contentType);
    update.platform = fill(item.platform, page->platform);
    if (page->thumbnailUrl)
        update.thumbnailUrl = fill(item.thumbnailUrl, *page->thumbnailUrl);
    // Tags are all or nothing: a single tag on the item keeps the page's out.
    if ((!item.tags || item.tags->isEmpty()) && !page->tags.isEmpty())
        update.tags = page->tags;
    return update;
}

} // namespace brinka::link_health
