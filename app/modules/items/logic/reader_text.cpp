/*
 * Turns an article's spans into StyledText and answers small questions about addresses and text
 * direction. The functions keep no state. The link check decides which spans become anchors, and a
 * shared escape covers both the text and the address put into an attribute.
 */
#include "modules/items/logic/reader_text.h"

#include <QUrl>

namespace brinka::reader_text {

namespace {

// Escapes for StyledText, attribute values included: &, <, >, " and '.
QString escaped(const QString& text) {
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

} // namespace

bool isOpenableLink(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    // Strict parsing rejects malformed addresses instead of repairing them; "/about" or
    // "example.com" has no scheme, so it counts as relative and fails here.
    if (!parsed.isValid() || parsed.isRelative())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

QString styledText(const ArticleSpans& spans, const QColor& codeColor) {
    QString out;
    const QString codeOpen =
        QStringLiteral("<font color=\"%1\">").arg(codeColor.name(QColor::HexRgb));
    for (const ArticleSpan& span : spans) {
        if (span.text.isEmpty())
            continue;
        // Escaping must come first: the tags added below would otherwise be escaped too and show
        // as text.
        QString piece = escaped(span.text);
        // A line break the page wrote inside a span (a poem, an address).
        piece.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        if (span.code)
            piece = codeOpen + piece + QLatin1String("</font>");
        if (span.italic)
            piece = QLatin1String("<i>") + piece + QLatin1String("</i>");
        if (span.bold)
            piece = QLatin1String("<b>") + piece + QLatin1String("</b>");
        if (!span.href.isEmpty() && isOpenableLink(span.href)) {
            // Parsed and fully encoded, then escaped again on output, because an & in a query is
            // still special inside the attribute.
            const QString href = QUrl(span.href.trimmed()).toString(QUrl::FullyEncoded);
            piece = QLatin1String("<a href=\"") + escaped(href) + QLatin1String("\">") + piece +
                    QLatin1String("</a>");
        }
        out += piece;
    }
    return out;
}

Qt::LayoutDirection direction(const QString& text, Qt::LayoutDirection fallback) {
    for (const QChar c : text) {
        // Digits, spaces and punctuation are not strong, so "2024: abc" is decided by the "a".
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return fallback;
}

QString siteOf(const QString& url) {
    QString host = QUrl(url.trimmed()).host();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return host;
}

} // namespace brinka::reader_text
