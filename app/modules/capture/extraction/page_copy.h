#pragma once

#include "modules/capture/article/article.h"
#include "modules/capture/extraction/page_extraction.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace brinka::link_metadata {

// Below this many words, a page that does not present itself as an article
// (a front page, a player's or a shop's page) keeps no copy: what the
// extractor finds there is the page's chrome, not something to read.
inline constexpr int kShortCopyWords = 250;

// Whether the bytes are a page of markup: the Content-Type names HTML or
// XHTML, or, without one, the bytes open with a tag. A PDF, an image, a
// video or plain text is not.
[[nodiscard]] bool isHtmlPage(QByteArrayView body, QByteArrayView contentType);

// The copy of an article kept for a page whose details are `details`: the
// article itself, or an empty one ("No readable text on this page") when it
// is short and the page is not presented as an article: it states a type
// other than article (og:type website, video, product, ...), or states none
// and is a site's front page (its address has no path).
[[nodiscard]] Article keptCopy(Article article, const ItemExtraction& details, const QString& url);

// The page's details and its readable copy from the bytes of one fetch:
// parsePage's details with `article` set, decoded by the same charset rule
// (an empty article for a page that is not HTML). Absent when the page holds
// no text. Safe to run on any thread.
[[nodiscard]] std::optional<ItemExtraction>
parsePageWithCopy(const QByteArray& body, QByteArrayView contentType, const QString& url);

// The same for a page's text as a browser drew it (the native host's
// capture): no bytes and no charset, the text as it is.
[[nodiscard]] ItemExtraction parseDrawnPage(const QString& html, const QString& url);

} // namespace brinka::link_metadata
