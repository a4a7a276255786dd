#pragma once

#include "article.h"

#include <QByteArrayView>
#include <QUrl>

namespace brinka {

// Which extractor made a stored article: raised whenever what it makes from
// the same page changes, so stored copies can be made again.
inline constexpr int kArticleExtractorVersion = 1;

// The readable article of a page. `html` is the page as UTF-8 (bytes in
// another charset are decoded first; invalid sequences read as U+FFFD);
// `pageUrl` is its address, which relative links and images resolve against.
// At most 5 MiB of the page is read; work and memory stay bounded on hostile
// markup. A page with no article (or fewer than 25 words of one) gives an
// empty one (Article::isEmpty), its title and other stated fields still filled.
[[nodiscard]] Article extractArticle(QByteArrayView html, const QUrl& pageUrl);

} // namespace brinka
