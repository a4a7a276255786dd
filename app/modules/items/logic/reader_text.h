#pragma once

#include "modules/capture/article/article.h"

#include <QColor>
#include <QString>

namespace brinka::reader_text {

// The spans of a block as StyledText for a Text item: bold, italic, inline
// code (in `codeColor`) and links to absolute http(s) addresses. Every
// piece of the page's text and every address is escaped, so what the page
// wrote never reaches the renderer as markup; a link to any other address
// shows as its plain text.
[[nodiscard]] QString styledText(const ArticleSpans& spans, const QColor& codeColor);

// Whether a link may be handed to the browser: an absolute http(s) address
// with a host, nothing else (no javascript:, file:, data: or mailto:).
[[nodiscard]] bool isOpenableLink(const QString& url);

// The direction of a text by its first letter of a strong direction
// (Hebrew and Arabic letters read right to left); `fallback` when it has
// none (digits, punctuation, nothing).
[[nodiscard]] Qt::LayoutDirection direction(const QString& text, Qt::LayoutDirection fallback);

// The site an address belongs to, as a reader shows it: its host without
// a leading "www."; empty when the address has no host.
[[nodiscard]] QString siteOf(const QString& url);

} // namespace brinka::reader_text
