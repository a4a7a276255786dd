#include "modules/capture/extraction/link_metadata_parser.h"

#include "modules/capture/extraction/html_entities.h"
#include "modules/capture/extraction/meta_tag_scan.h"
#include "modules/capture/extraction/page_charset.h"

#include <QUrl>

namespace brinka::link_metadata {

namespace {

// Reads the text of a span found by the scan, in the scanned page's own form.
QString spanText(QStringView text, TextSpan span) {
    return text.sliced(span.start, span.length).toString();
}
QString spanText(QByteArrayView utf8, TextSpan span) {
    return QString::fromUtf8(utf8.sliced(span.start, span.length));
}

template <typename View>
std::optional<QString> metaContent(View page, const TagScan& scan, MetaField field) {
    const std::optional<TextSpan>& span = scan[field];
    if (!span)
        return std::nullopt;
    return decodeHtml(spanText(page, *span));
}

QStringList splitTags(const std::optional<QString>& keywords) {
    if (!keywords || keywords->isEmpty())
        return {};
    constexpr qsizetype kMaxTags = 5;
    QStringList result;
    for (const QStringView piece : QStringView(*keywords).split(u',')) {
        const QStringView tag = piece.trimmed();
        if (tag.isEmpty())
            continue;
        result.append(tag.toString());
        if (result.size() == kMaxTags)
            break;
    }
    return result;
}

// The fields from one scan: og: tags first, then their fallbacks.
template <typename View> ItemExtraction extractionOf(View page, const QString& url) {
    const TagScan scan = scanTags(page);
    const auto content = [&](MetaField field) { return metaContent(page, scan, field); };
    ItemExtraction result;
    result.title = content(MetaField::OgTitle)
                       .or_else([&]() -> std::optional<QString> {
                           if (!scan.title)
                               return std::nullopt;
                           return decodeHtml(spanText(page, *scan.title).trimmed());
                       })
                       .value_or(QString());
    result.description = content(MetaField::OgDescription)
                             .or_else([&] { return content(MetaField::Description); })
                             .value_or(QString());
    result.contentType = mapOgType(content(MetaField::OgType));
    result.thumbnailUrl = imageAddress(content(MetaField::OgImage), url);
    const std::optional<QString> siteName = content(MetaField::OgSiteName);
    result.platform = siteName ? *siteName : inferPlatform(url);
    result.tags = splitTags(content(MetaField::Keywords));
    return result;
}

} // namespace

std::optional<QString> imageAddress(const std::optional<QString>& content, const QString& pageUrl) {
    if (!content)
        return std::nullopt;
    const QUrl written(*content);
    const QUrl address = written.isRelative() ? QUrl(pageUrl).resolved(written) : written;
    if (!address.isValid() || address.host().isEmpty())
        return std::nullopt;
    // Written as it came unless it had to change: resolved, or its scheme in
    // lower case (later checks compare it as text).
    const QString scheme = address.scheme().toLower();
    const QString text = written.isRelative() || !content->startsWith(scheme + QLatin1Char(':'))
                             ? address.toString()
                             : *content;
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
        return std::nullopt;
    return text;
}

QString decodeHtml(QString text) {
    // "&amp;" first, so a doubly escaped "&amp;lt;" ends as "<"; a
    // non-breaking space is a plain one in a title.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    return html_entities::decode(text, false).trimmed();
}

QString mapOgType(const std::optional<QString>& type) {
    if (!type)
        return {};
    if (type->startsWith(QLatin1String("video")))
        return QStringLiteral("video");
    if (*type == QLatin1String("article"))
        return QStringLiteral("article");
    return QStringLiteral("other");
}

QString inferPlatform(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid())
        return {};
    QString host = parsed.host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

ItemExtraction parse(const QString& html, const QString& url) {
    return extractionOf(QStringView(html), url);
}

std::optional<ItemExtraction> parsePage(const QByteArray& body, QByteArrayView contentType,
                                        const QString& url) {
    const QByteArray charset = declaredCharset(body, contentType);
    if (readsAsUtf8(charset)) {
        // ASCII bytes are whole characters in UTF-8, so the tags are found in
        // the bytes themselves and only the values found are decoded.
        if (body.isEmpty() || body == "\xEF\xBB\xBF")
            return std::nullopt;
        return extractionOf(QByteArrayView(body), url);
    }
    const QString text = decodePage(body, charset);
    if (text.isEmpty())
        return std::nullopt;
    return parse(text, url);
}

} // namespace brinka::link_metadata
