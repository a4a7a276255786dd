/*
 * Builds an item's metadata from a page's raw HTML with regular expressions, without a document
 * tree. `parse` asks for each detail in turn: a meta tag is found first, then its content
 * attribute is read inside that tag and its HTML entities are decoded. A missing detail falls back
 * to a plainer source, such as the title element or the host of the page's address, and otherwise
 * stays empty. The compiled patterns are the only shared state, and they are constant once built.
 */
#include "modules/items/extraction/link_metadata_parser.h"

#include <QRegularExpression>
#include <QUrl>

namespace brinka::link_metadata {

namespace {

// The tags may span lines; the dot-all flag keeps that true should the pattern ever use a dot.
constexpr auto kMetaTagOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// A <meta> tag carrying attribute="value" (either quote, anywhere in the tag).
QRegularExpression metaTagPattern(const QString& attribute, const QString& value) {
    // The quotes on both sides make the value match whole: "og:image" does not match a tag for
    // "og:image:width". Only `value` is escaped; `attribute` goes into the pattern as it is, so it
    // must hold no regex characters.
    const QString pattern = QStringLiteral(R"(<meta\s[^>]*)") + attribute + QStringLiteral("=") +
                            QStringLiteral(R"(["'])") + QRegularExpression::escape(value) +
                            QStringLiteral(R"(["'])") + QStringLiteral("[^>]*>");
    QRegularExpression expression(pattern, kMetaTagOptions);
    // Compiles the pattern now instead of during the first matches.
    expression.optimize();
    return expression;
}

// Each tag the parser looks for, compiled once for the life of the process.
struct MetaTags {
    QRegularExpression ogTitle = metaTagPattern("property", "og:title");
    QRegularExpression ogDescription = metaTagPattern("property", "og:description");
    QRegularExpression ogType = metaTagPattern("property", "og:type");
    QRegularExpression ogImage = metaTagPattern("property", "og:image");
    QRegularExpression ogSiteName = metaTagPattern("property", "og:site_name");
    QRegularExpression description = metaTagPattern("name", "description");
    QRegularExpression keywords = metaTagPattern("name", "keywords");
    // Each quote style has its own pattern so that the other quote may appear in the text: a
    // double-quoted "It's here" is read whole instead of ending at the apostrophe.
    QRegularExpression doubleQuotedContent{R"re(content="([^"]*)")re",
                                           QRegularExpression::CaseInsensitiveOption};
    QRegularExpression singleQuotedContent{R"re(content='([^']*)')re",
                                           QRegularExpression::CaseInsensitiveOption};
    // Needs at least one character and runs to the next opening angle bracket, line breaks
    // included; an empty title element gives no match.
    QRegularExpression title{R"re(<title[^>]*>([^<]+)</title>)re",
                             QRegularExpression::CaseInsensitiveOption};
};

// Built on the first call. C++ makes the initialisation of a local static thread-safe, so first
// calls from several threads still build one set.
const MetaTags& tags() {
    static const MetaTags instance;
    return instance;
}

// Works in two steps so that content may stand before or after the naming attribute. Only the
// first matching tag counts: if its content is missing or empty, later tags of the same name are
// not tried.
std::optional<QString> metaContent(const QString& html, const QRegularExpression& tagPattern) {
    const QRegularExpressionMatch tag = tagPattern.match(html);
    if (!tag.hasMatch())
        return std::nullopt;
    // A view, not a copy: it is valid only as long as `tag` and the text it matched.
    const QStringView tagText = tag.capturedView();
    QRegularExpressionMatch content = tags().doubleQuotedContent.match(tagText);
    if (!content.hasMatch())
        content = tags().singleQuotedContent.match(tagText);
    if (!content.hasMatch() || content.capturedLength(1) == 0)
        return std::nullopt; // an empty content lets the next fallback run
    return decodeHtml(content.captured(1));
}

std::optional<QString> titleTag(const QString& html) {
    const QRegularExpressionMatch match = tags().title.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    return decodeHtml(match.captured(1).trimmed());
}

// Splits the keywords at commas, drops blank pieces and keeps the first five in page order,
// repeats included: "a, ,b" gives "a" and "b".
QStringList parseTags(const QString& html) {
    const std::optional<QString> keywords = metaContent(html, tags().keywords);
    // Content made only of spaces passes the length check in metaContent but is trimmed to
    // nothing, hence the second test.
    if (!keywords || keywords->isEmpty())
        return {};
    constexpr qsizetype kMaxTags = 5;
    QStringList result;
    for (const QStringView piece : QStringView(*keywords).split(u',')) {
        const QStringView tag = piece.trimmed();
        if (tag.isEmpty())
            continue;
        // The pieces are views into `keywords`, so each is copied before that string goes away.
        result.append(tag.toString());
        if (result.size() == kMaxTags)
            break;
    }
    return result;
}

} // namespace

// Gives an absolute http or https address, or nothing. "/img/a.png" takes scheme and host from the
// page, and "//host/a.png" takes only the scheme. A data: address has no host and is refused
// there; an ftp: one with a host passes that test and fails the last.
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
    // QUrl lowers the scheme when it parses, so content starting with "HTTPS:" fails this
    // case-sensitive comparison and is rewritten through toString().
    const QString text = written.isRelative() || !content->startsWith(scheme + QLatin1Char(':'))
                             ? address.toString()
                             : *content;
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
        return std::nullopt;
    return text;
}

// Decodes just these seven entities, in lower case as written here; others stay in the text as
// they are.
QString decodeHtml(QString text) {
    // "&amp;" first, so a doubly escaped "&amp;lt;" ends as "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // Trimmed after the replacements, so spaces that came from "&nbsp;" at either end go too.
    return text.trimmed();
}

// Video types match by prefix, so "video.movie" gives "video"; "article" must match exactly.
// Another type, such as "website", gives "other", while a page without a type gives an empty
// string.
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
    const MetaTags& tag = tags();
    ItemExtraction result;
    // The fallback runs only when metaContent gives nothing, so the title element is not searched
    // when og:title was found.
    result.title =
        metaContent(html, tag.ogTitle).or_else([&] { return titleTag(html); }).value_or(QString());
    result.description = metaContent(html, tag.ogDescription)
                             .or_else([&] { return metaContent(html, tag.description); })
                             .value_or(QString());
    result.contentType = mapOgType(metaContent(html, tag.ogType));
    result.thumbnailUrl = imageAddress(metaContent(html, tag.ogImage), url);
    const std::optional<QString> siteName = metaContent(html, tag.ogSiteName);
    result.platform = siteName ? *siteName : inferPlatform(url);
    result.tags = parseTags(html);
    return result;
}

} // namespace brinka::link_metadata
