/*
 * Turns a fetched or already decoded page into its metadata plus a copy of its article. Metadata
 * is read first, because its content type helps decide whether a short copy is kept. The extracted
 * article then passes through keptCopy, which empties a short one unless the page presents itself
 * as an article.
 */
#include "modules/capture/extraction/page_copy.h"

#include "modules/capture/article/article_extractor.h"
#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/capture/extraction/page_charset.h"

#include <QUrl>

namespace brinka::link_metadata {

namespace {

QByteArray mimeOf(QByteArrayView contentType) {
    QByteArrayView mime = contentType;
    if (const qsizetype semicolon = mime.indexOf(';'); semicolon >= 0)
        mime = mime.first(semicolon);
    return mime.trimmed().toByteArray().toLower();
}

bool opensWithTag(QByteArrayView body) {
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    // Only the first 1024 bytes are looked at, so a body with nothing but white space there counts
    // as no page.
    for (const char c : body.first(std::min<qsizetype>(body.size(), 1024))) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f')
            continue;
        return c == '<';
    }
    return false;
}

bool isFrontPage(const QString& url) {
    // The path leaves out the query, so "/?id=7" is a front page too.
    const QString path = QUrl(url).path();
    return path.isEmpty() || path == QLatin1String("/");
}

} // namespace

bool isHtmlPage(QByteArrayView body, QByteArrayView contentType) {
    const QByteArray mime = mimeOf(contentType);
    // Without a media type, as for a saved file, the body's first visible character decides.
    if (mime.isEmpty())
        return opensWithTag(body);
    return mime == "text/html" || mime == "application/xhtml+xml";
}

Article keptCopy(Article article, const ItemExtraction& details, const QString& url) {
    if (article.isEmpty() || article.wordCount >= kShortCopyWords)
        return article;
    // With no og:type, a short copy survives at "/news/1" but not at "/"; "video" or "other" loses
    // it at either.
    const bool presentedAsArticle = details.contentType == QLatin1String("article") ||
                                    (details.contentType.isEmpty() && !isFrontPage(url));
    if (presentedAsArticle)
        return article;
    // The stated fields (title, language) stay: they say what the page was.
    article.blocks.clear();
    article.text.clear();
    article.wordCount = 0;
    article.readingMinutes = 0;
    return article;
}

std::optional<ItemExtraction> parsePageWithCopy(const QByteArray& body, QByteArrayView contentType,
                                                const QString& url) {
    std::optional<ItemExtraction> details = parsePage(body, contentType, url);
    if (!details)
        return std::nullopt;
    if (!isHtmlPage(body, contentType)) {
        details->article = Article{};
        return details;
    }
    const QByteArray charset = declaredCharset(body, contentType);
    const QUrl pageUrl(url);
    // The extractor is given UTF-8 bytes, so only pages in another charset are decoded and encoded
    // again.
    Article article = readsAsUtf8(charset)
                          ? extractArticle(body, pageUrl)
                          : extractArticle(decodePage(body, charset).toUtf8(), pageUrl);
    details->article = keptCopy(std::move(article), *details, url);
    return details;
}

ItemExtraction parseDrawnPage(const QString& html, const QString& url) {
    ItemExtraction details = parse(html, url);
    details.article = keptCopy(extractArticle(html.toUtf8(), QUrl(url)), details, url);
    return details;
}

} // namespace brinka::link_metadata
