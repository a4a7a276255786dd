// Any bytes as a page's markup: the article extractor returns, and what it
// returns keeps its promises (links and images only as absolute http(s)
// addresses; the blocks read back from their JSON as they were).
#include "modules/capture/article/article_extractor.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool isWeb(const QString& address) {
    return address.startsWith(QLatin1String("https://")) ||
           address.startsWith(QLatin1String("http://"));
}

void checkSpans(const brinka::ArticleSpans& spans) {
    for (const brinka::ArticleSpan& span : spans)
        if (!span.href.isEmpty() && !isWeb(span.href))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView html(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const brinka::Article article =
        brinka::extractArticle(html, QUrl(QStringLiteral("https://example.com/a/b.html")));
    for (const brinka::ArticleBlock& block : article.blocks) {
        checkSpans(block.content);
        for (const brinka::ArticleItem& item : block.items)
            checkSpans(item.content);
        if (block.kind == brinka::ArticleBlock::Kind::Figure && !isWeb(block.src))
            std::abort();
    }
    if (!article.leadImage.isEmpty() && !isWeb(article.leadImage))
        std::abort();
    if (brinka::article_json::fromJson(brinka::article_json::toJson(article.blocks)) !=
        article.blocks)
        std::abort();
    return 0;
}
