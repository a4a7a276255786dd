#pragma once

#include "modules/capture/extraction/page_extraction.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace brinka::link_metadata {

// Reads a page's Open Graph and meta tags in one pass over the raw text; no
// HTML parser, so it copes with any text and never fails. `url` only names the
// platform when the page has no og:site_name.
[[nodiscard]] ItemExtraction parse(const QString& html, const QString& url);

// The same for a page as fetched: its bytes decoded by the charset it declares
// (`contentType` is the Content-Type header, empty for a saved file). Absent
// when the page holds no text. Safe to run on any thread.
[[nodiscard]] std::optional<ItemExtraction>
parsePage(const QByteArray& body, QByteArrayView contentType, const QString& url);

// og:image as an address the app may load: http or https only, a relative one
// resolved against the page. A file: address, a data: blob or a bare path
// (which would read as one of the user's stored files) gives nothing.
[[nodiscard]] std::optional<QString> imageAddress(const std::optional<QString>& content,
                                                  const QString& pageUrl);

// The few entities pages use in titles; anything else stays as written.
[[nodiscard]] QString decodeHtml(QString text);

// og:type to "video", "article" or "other"; absent gives the empty text.
[[nodiscard]] QString mapOgType(const std::optional<QString>& type);

// The host of `url` without a leading "www.", or empty when it has none.
[[nodiscard]] QString inferPlatform(const QString& url);

} // namespace brinka::link_metadata
