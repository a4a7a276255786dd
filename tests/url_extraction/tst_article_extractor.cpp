// The readable article of a page: what stays (the article's text and its
// structure), what goes (the page's chrome, hostile markup), the facts the
// page states, and bounded work on hostile input.

#include "modules/capture/article/article_extractor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace brinka;
using Kind = ArticleBlock::Kind;

namespace {

// Runs extractArticle() on small handmade pages and checks the Article it returns: its text, its
// blocks and the facts about the page. Most pages come from page(), which wraps a body in a fixed
// shell, and hold kArticle, whose three paragraphs are the prose that must survive whatever is put
// around them. The helpers below flatten spans, gather addresses and build very large inputs.
// Relative addresses resolve against this URL, so its folders matter to the expected links. One
// test also passes the blocks through article_json and back.
const QUrl kPage("https://example.com/blog/2024/post.html");

// Three paragraphs long enough to read as an article.
const QByteArray kArticle =
    "<p>The river rose through the night, and by morning the lower streets of the town were "
    "under water, the shops shuttered and the bridges closed.</p>"
    "<p>Volunteers filled sandbags at the school, while the council opened the hall on the "
    "hill for families who had to leave, with blankets, soup and dry clothes.</p>"
    "<p>By evening the water had begun to fall, and the engineers said the old levee, built a "
    "century ago, had held better than anyone expected it would.</p>";

// The title is "Flood" on every page built here, and tests lean on it: an h1 saying "Flood" counts
// as a repeat of the title, and a page that states no other title falls back to it.
QByteArray page(const QByteArray& body, const QByteArray& head = {}) {
    return "<!doctype html><html><head><title>Flood</title>" + head + "</head><body>" + body +
           "</body></html>";
}

// Adds no separator, because spans carry their own spaces; a space lost where emphasis begins or
// ends therefore shows up in the comparisons.
QString spansText(const ArticleSpans& spans) {
    QString text;
    for (const ArticleSpan& span : spans)
        text += span.text;
    return text;
}

// Every link and image address anywhere in the blocks.
QStringList addresses(const Article& article) {
    QStringList out;
    // Used for a block's own content and for its list items alike, since links can sit in either.
    // Spans without a link are skipped.
    auto spans = [&](const ArticleSpans& list) {
        for (const ArticleSpan& span : list)
            if (!span.href.isEmpty())
                out.append(span.href);
    };
    for (const ArticleBlock& block : article.blocks) {
        spans(block.content);
        for (const ArticleItem& item : block.items)
            spans(item.content);
        if (!block.src.isEmpty())
            out.append(block.src);
    }
    return out;
}

// Reserves the full size first, so building inputs of several megabytes does not keep copying the
// buffer.
QByteArray repeated(QByteArrayView pattern, int times) {
    QByteArray out;
    out.reserve(pattern.size() * times);
    for (int i = 0; i < times; ++i)
        out.append(pattern);
    return out;
}

} // namespace

// Slots with a `_data` partner run once per row, the others once. Each one extracts its own page,
// so they can run alone or in any order.
class TestArticleExtractor : public QObject {
    Q_OBJECT

private slots:
    void keepsTheArticleOnly_data();
    void keepsTheArticleOnly();
    void structure();
    void facts();
    void rightToLeft();
    void noArticle();
    void blocksJson();
    void hostileInputIsBounded_data();
    void hostileInputIsBounded();
};

// Phrases are searched for in the article's plain text, so each one must occur in just the part of
// the page it stands for.
void TestArticleExtractor::keepsTheArticleOnly_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("gone");

    // The share bar, the link-only paragraph and the related list sit inside the article element,
    // so being inside it is not enough to be kept. The comment is prose with several commas and
    // must go all the same.
    QTest::newRow("navigation, share bar, related list, comments, footer")
        << page("<header><nav><a href='/'>Home</a> <a href='/news'>News desk</a></nav></header>"
                "<article><h1>Flood</h1><div class='share-bar'><a href='#'>Share on Facebook</a>"
                "<a href='#'>Tweet this story</a></div>" +
                kArticle +
                "<p><a href='/c'>READ MORE: storm warnings for the weekend</a></p>"
                "<div class='related-posts'><h3>Related stories</h3><ul>"
                "<li><a href='/a'>Storm season starts early, forecasters say today</a></li>"
                "<li><a href='/b'>Levee repairs were approved by the council</a></li></ul></div>"
                "</article>"
                "<section id='comments'><p>Great post, thanks, I was there and it was scary, "
                "we lost the garden.</p></section>"
                "<footer><p>Copyright 2024 The Town Paper, all rights reserved, and so on.</p>"
                "</footer>")
        << QStringList{"The river rose through the night", "the old levee, built a century ago"}
        << QStringList{"News desk", "Share on Facebook", "READ MORE", "Related stories",
                       "Storm season", "Great post", "Copyright"};

    // Here no article element helps: the text stands in a plain div beside a sidebar and a sign-up
    // box that hold full sentences of their own.
    QTest::newRow("sidebar and newsletter box beside the article")
        << page("<div class='layout'><div class='main-content'>" + kArticle +
                "</div><div class='sidebar'><h3>Most popular</h3><p>Ten ways to dry a carpet, "
                "and other things you need, read them now.</p></div>"
                "<div class='newsletter-signup'><p>Get our newsletter every morning, it is "
                "free, and we never share your address.</p><form><input name='e'></form>"
                "</div></div>")
        << QStringList{"Volunteers filled sandbags"}
        << QStringList{"Most popular", "dry a carpet", "Get our newsletter"};

    // The div with the click handler is also the one holding the article, so the handler must go
    // without taking the text along. The words inside the other elements must vanish together with
    // their tags.
    QTest::newRow("scripts, styles, forms, frames and handlers dropped")
        << page("<div onclick='steal()'>" + kArticle +
                "<script>document.write('injected words from a script')</script>"
                "<style>.x { content: 'styled words' }</style>"
                "<noscript>Please turn on scripts</noscript>"
                "<iframe src='https://ads.example.net/'>framed words</iframe>"
                "<form action='/subscribe'><p>Your email, please, for the list, "
                "we need it, really.</p><input name='email'><button>Send now</button></form>"
                "<template><p>template words that never show</p></template></div>")
        << QStringList{"The river rose through the night"}
        << QStringList{"injected words", "styled words", "turn on scripts", "framed words",
                       "Your email", "Send now", "template words"};

    // If a tag ended at the first ">", the quoted "<script>" would open a script and swallow the
    // text after it. The first kept phrase ends in a full stop, which kArticle lacks at that
    // point, so it can come from no other paragraph than the one with the title attribute.
    QTest::newRow("markup inside attribute values and comments is not markup")
        << page("<div><p title='a > b <script>'>The river rose through the night, and by "
                "morning the lower streets of the town were under water.</p>"
                "<!-- <p>commented out paragraph, never shown to anyone at all</p> -->" +
                kArticle + "<p data-x=\"</p><script>\">Volunteers came from the next valley "
                           "too, with boats, ropes and dry food for everyone.</p></div>")
        << QStringList{"lower streets of the town were under water.",
                       "Volunteers came from the next valley"}
        << QStringList{"commented out paragraph"};

    // The nav, its list and the comment's paragraph have no end tags. If dropping lasted until an
    // element's own end tag, the article after them would be lost as well; the enclosing </div>
    // has to end it.
    QTest::newRow("chrome left open ends with the element around it")
        << page("<div class='top'><nav><ul><li><a href='/'>Home page link</a></div>"
                "<div class='comments'><p>First comment here, and it goes on and on, "
                "with commas.</div><div>" +
                kArticle + "</div>")
        << QStringList{"The river rose through the night", "engineers said"}
        << QStringList{"Home page link", "First comment"};

    // Both ways of hiding are covered, the inline style written with a space and the bare
    // attribute, in the same div as the article so that their surroundings do not give them away.
    QTest::newRow("hidden elements")
        << page("<div>" + kArticle +
                "<p style='display: none'>Hidden sentence that a reader never sees on the "
                "page at all.</p><p hidden>Another hidden one, kept out of the article as "
                "well.</p></div>")
        << QStringList{"engineers said"}
        << QStringList{"Hidden sentence", "Another hidden one"};
}

void TestArticleExtractor::keepsTheArticleOnly() {
    QFETCH(QByteArray, html);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, gone);

    const Article article = extractArticle(html, kPage);
    for (const QString& text : kept)
        QVERIFY2(article.text.contains(text), qPrintable(text + " missing from: " + article.text));
    // An empty article would pass this loop, which is why every row also names something to keep.
    for (const QString& text : gone)
        QVERIFY2(!article.text.contains(text), qPrintable(text + " kept in: " + article.text));
}

// Headings with levels, emphasis, links and inline code, nested lists,
// quotes, code as written, figures with captions, simple tables; addresses
// absolute, and only http(s) ones.
void TestArticleExtractor::structure() {
    const QByteArray html = page(
        "<article><h1>Flood</h1>" + kArticle +
        "<h2>What the <em>council</em> said</h2>"
        "<p>It was <strong>not</strong> a <em>surprise</em>, see <a href='../notes.html'>the "
        "notes</a> and <a href='javascript:alert(1)'>this</a>, or run <code>levee --check</code> "
        "yourself, as the engineers of the town did, twice.</p>"
        "<ul><li>Sandbags</li><li>Boats<ul><li>Small ones</li></ul></li></ul>"
        "<ol><li>First</li><li>Second</li></ol>"
        "<blockquote><p>We were lucky this time, and we know it.</p></blockquote>"
        "<pre><code class='language-sh'>levee --check\n  --all</code></pre>"
        "<figure><img src='img/levee.jpg' alt='The levee'><figcaption>The old levee, in "
        "<em>May</em>.</figcaption></figure>"
        "<img src='data:image/png;base64,AAAA'><img src='//cdn.example.org/b.png'>"
        "<table><tr><th>Day</th><th>Level</th></tr><tr><td>Monday</td><td>4.1 m</td></tr>"
        "<tr><td>Tuesday</td><td>3.2 m</td></tr></table></article>");
    const Article article = extractArticle(html, kPage);

    QList<Kind> kinds;
    for (const ArticleBlock& block : article.blocks)
        kinds.append(block.kind);
    // Each line of the page gives its blocks in page order. The nested list adds none of its own,
    // and the image with a data: address gives none, so just two figures are left.
    const QList<Kind> expected{Kind::Paragraph, Kind::Paragraph, Kind::Paragraph, Kind::Heading,
                               Kind::Paragraph, Kind::List,      Kind::List,      Kind::Quote,
                               Kind::Code,      Kind::Figure,    Kind::Figure,    Kind::Table};
    QCOMPARE(kinds, expected); // the h1 repeats the title: it is not a block

    // The fixed positions from here on rely on the comparison above: it ends the test when the
    // blocks differ, so no index can run past the list.
    const ArticleBlock& heading = article.blocks[3];
    QCOMPARE(heading.level, 2);
    // The heading holds an em, so its text is split over several spans and has to be joined to be
    // compared.
    QCOMPARE(spansText(heading.content), QString("What the council said"));

    const ArticleSpans& styled = article.blocks[4].content;
    // Finds a span by its exact text, so the styled words must form a span of their own, without
    // the spaces around them. With no match a default span comes back.
    auto span = [&](const QString& text) {
        for (const ArticleSpan& s : styled)
            if (s.text == text)
                return s;
        return ArticleSpan{};
    };
    QVERIFY(span("not").bold);
    QVERIFY(span("surprise").italic);
    // The page lies in /blog/2024/, so "../" leads up to /blog/.
    QCOMPARE(span("the notes").href, QString("https://example.com/blog/notes.html"));
    QCOMPARE(span("this").href, QString()); // a javascript: link is text only
    QVERIFY(span("levee --check").code);

    const ArticleBlock& bullets = article.blocks[5];
    QVERIFY(!bullets.ordered);
    // A nested list is flattened into its parent's items: Sandbags, Boats and Small ones make
    // three, and the depth is kept in `level`.
    QCOMPARE(bullets.items.size(), 3);
    QCOMPARE(spansText(bullets.items[2].content), QString("Small ones"));
    QCOMPARE(bullets.items[2].level, 1);
    QVERIFY(article.blocks[6].ordered);

    // A quote keeps its paragraphs as items, not in `content`. value(0) gives a default item if
    // there are none, so a failure is reported and does not crash.
    QCOMPARE(spansText(article.blocks[7].items.value(0).content),
             QString("We were lucky this time, and we know it."));
    // The line break and the two spaces of indentation must survive here, though white space
    // elsewhere in a page carries no meaning.
    QCOMPARE(article.blocks[8].text, QString("levee --check\n  --all"));
    // Taken from the class "language-sh" on the inner code element, with the prefix cut off.
    QCOMPARE(article.blocks[8].language, QString("sh"));

    const ArticleBlock& figure = article.blocks[9];
    // Relative to the page's folder, not to the site's root: /blog/2024/ plus img/levee.jpg.
    QCOMPARE(figure.src, QString("https://example.com/blog/2024/img/levee.jpg"));
    QCOMPARE(figure.alt, QString("The levee"));
    // The caption becomes the figure's content, with its emphasis in spans, while the alt text is
    // kept apart in `alt`.
    QCOMPARE(spansText(figure.content), QString("The old levee, in May."));
    // An address starting with "//" takes the scheme of the page, here https. This is an image
    // without a figure element, and it still becomes a figure block.
    QCOMPARE(article.blocks[10].src, QString("https://cdn.example.org/b.png"));

    const ArticleBlock& table = article.blocks[11];
    // The row of th cells stays the first entry of `rows`; the flag just says that it is a header.
    QVERIFY(table.header);
    QCOMPARE(table.rows, (QList<QStringList>{{"Day", "Level"}, {"Monday", "4.1 m"}, {"Tuesday", "3.2 m"}}));

    // Covers every block at once, so a javascript: or data: address that slipped in anywhere would
    // fail, even in a block not checked above.
    for (const QString& address : addresses(article))
        QVERIFY2(address.startsWith("https://"), qPrintable(address));
    // In the plain text each list item has its own line, nested ones included; table cells are
    // parted by tabs and blocks by an empty line.
    QVERIFY(article.text.contains("Sandbags\nBoats\nSmall ones"));
    QVERIFY(article.text.contains("The old levee, in May."));
    QVERIFY(article.text.contains("Monday\t4.1 m"));
    QVERIFY(article.text.contains("\n\n"));
    // The count is that of the plain text, so captions, code and table cells are counted too.
    QCOMPARE(article.wordCount, articleWordCount(article.text));
    QCOMPARE(article.readingMinutes, 1);
}

void TestArticleExtractor::facts() {
    // The head offers rival facts on purpose: the linked data and the meta tags disagree on title
    // and author. In the linked data the article sits in a @graph behind a WebSite entry, which
    // must be passed over.
    const QByteArray head =
        "<meta property='og:title' content='The flood, as it happened'>"
        "<meta property='og:image' content='/images/lead.jpg'>"
        "<meta name='author' content='Meta Author'>"
        "<script type='application/ld+json'>{\"@context\":\"https://schema.org\",\"@graph\":["
        "{\"@type\":\"WebSite\",\"name\":\"Town Paper\"},"
        "{\"@type\":\"NewsArticle\",\"headline\":\"Flood: the night the river rose\","
        "\"author\":[{\"@type\":\"Person\",\"name\":\"Ada Byline\"}],"
        "\"datePublished\":\"2024-03-05T06:30:00+01:00\"}]}</script>";
    // The html tag with the language goes before the shell's own doctype and html tag, so the
    // attribute has to survive a second html tag that lacks it.
    const Article article =
        extractArticle("<html lang='en-GB'>" + page("<div>" + kArticle + "</div>", head), kPage);
    // Three titles compete, and the linked data's headline wins over og:title and the title
    // element.
    QCOMPARE(article.title, QString("Flood: the night the river rose"));
    QCOMPARE(article.byline, QString("Ada Byline"));
    // 06:30 at +01:00 is 05:30 in UTC; comparing in UTC keeps the machine's time zone out of it.
    QCOMPARE(article.published.toUTC(), QDateTime(QDate(2024, 3, 5), QTime(5, 30), Qt::UTC));
    // The linked data names no image, so the meta tag supplies it; the leading slash resolves
    // against the site's root.
    QCOMPARE(article.leadImage, QString("https://example.com/images/lead.jpg"));
    QCOMPARE(article.language, QString("en-GB"));
    QCOMPARE(article.direction, Qt::LeftToRight);

    // Without linked data: the page's meta tags and title.
    const Article plain = extractArticle(
        page("<div>" + kArticle + "</div>",
             "<meta property='article:published_time' content='2023-11-02'>"
             "<meta name='author' content='Meta Author'>"),
        kPage);
    QCOMPARE(plain.title, QString("Flood"));
    QCOMPARE(plain.byline, QString("Meta Author"));
    // The page gives a day without a time, so just the date is compared.
    QCOMPARE(plain.published.date(), QDate(2023, 11, 2));
    QVERIFY(plain.leadImage.isEmpty());
}

// An Arabic page reads right to left whether it says so by `dir`, by its
// language, or only by its text; its words are counted as words.
void TestArticleExtractor::rightToLeft() {
    const QByteArray arabic =
        "<p>ارتفع منسوب النهر طوال الليل، وفي الصباح كانت الشوارع المنخفضة في البلدة تحت الماء، "
        "والمحلات مغلقة والجسور مقطوعة.</p>"
        "<p>ملأ المتطوعون أكياس الرمل في المدرسة، وفتح المجلس القاعة على التلة للعائلات التي "
        "اضطرت إلى المغادرة.</p>";
    // Each case states the direction in one way less than full markup would: by `dir`, by
    // language, or by nothing but the letters. The name is printed on failure, as the loop has no
    // data rows to tell the cases apart.
    const struct {
        const char* name;
        QByteArray html;
    } cases[] = {
        {"dir", "<html dir='rtl'>" + page("<div>" + arabic + "</div>")},
        {"lang", "<html lang='ar-EG'>" + page("<div>" + arabic + "</div>")},
        {"text", page("<div>" + arabic + "</div>")},
    };
    for (const auto& c : cases) {
        const Article article = extractArticle(c.html, kPage);
        QVERIFY2(article.direction == Qt::RightToLeft, c.name);
        QVERIFY2(article.text.startsWith(QString::fromUtf8("ارتفع منسوب النهر")), c.name);
        // 18 words in the first paragraph and 16 in the second; the Arabic commas and full stops
        // add none.
        QCOMPARE(article.wordCount, 34);
    }
    // The apostrophe in "don't" and the point in "3.5" do not split a word: don't, stop, café, au,
    // lait, 3.5.
    QCOMPARE(articleWordCount(QString::fromUtf8("don't stop, café au lait 3.5")), 6);
    // Japanese puts no spaces between words, so each of the five characters counts as one.
    QCOMPARE(articleWordCount(QString::fromUtf8("東京に行く")), 5);
}

void TestArticleExtractor::noArticle() {
    // A product page has a heading, a price and a button but no prose, so nothing in it may pass
    // for an article.
    const Article shop = extractArticle(
        page("<nav><a href='/'>Home</a></nav><div class='product'><h1>Red shoes</h1>"
             "<span>$49</span><button>Add to cart</button></div>"),
        kPage);
    QVERIFY(shop.isEmpty());
    // Harder than the shop: this is a real paragraph with several commas, yet too little to be an
    // article.
    const Article player = extractArticle(
        page("<div class='player'><p>Confreaks, 41.3K subscribers. I like this, I dislike this, "
             "share, download.</p></div>"),
        kPage);
    QVERIFY(player.isEmpty());
    QVERIFY(player.text.isEmpty());
    // The facts are still filled in when no article is found, so a caller can show the page's
    // title; isEmpty() speaks of the article alone.
    QCOMPARE(shop.title, QString("Flood"));
    QCOMPARE(shop.wordCount, 0);
    QVERIFY(extractArticle({}, kPage).isEmpty());
    QVERIFY(extractArticle("\xff\xfe\x00<<<>>>&&&", kPage).isEmpty());
}

// The blocks as they are stored: read back as they were; what arrives from
// elsewhere is checked again (addresses, kinds, levels).
void TestArticleExtractor::blocksJson() {
    const Article article = extractArticle(
        page("<article>" + kArticle +
             "<h3>Next</h3><ol><li>One <a href='/one'>link</a></li><li>Two<ol><li>Deep</li>"
             "</ol></li></ol><pre>x = 1</pre><figure><img src='a.png'><figcaption><b>A</b> "
             "caption</figcaption></figure><blockquote>Said so.</blockquote>"
             "<table><tr><th>Town</th><th>Rain</th></tr><tr><td>Upper Ford</td><td>41 mm</td>"
             "</tr><tr><td>Lower Ford</td><td>38 mm</td></tr></table></article>"),
        kPage);
    // The page yields three paragraphs, a heading, a list, code, a figure, a quote and a table,
    // nine blocks in all. The check keeps the round trip below from passing on a page that lost
    // some of them.
    QVERIFY(article.blocks.size() >= 9);
    // A new block field is tested by this round trip only if the page above gives it a value.
    QCOMPARE(article_json::fromJson(article_json::toJson(article.blocks)), article.blocks);

    // Built by hand, as toJson() would not write such entries: forbidden addresses, an unknown
    // type, a level out of range and a value that is no object.
    const QJsonArray stored{
        QJsonObject{{"type", "paragraph"},
                    {"content", QJsonArray{QJsonObject{{"text", "x"}, {"href", "javascript:alert(1)"}},
                                           QJsonObject{{"text", "y"}, {"href", "https://a.example/"}},
                                           QJsonObject{{"href", "https://no.text/"}}}}},
        QJsonObject{{"type", "figure"}, {"src", "data:image/png;base64,AAAA"}},
        QJsonObject{{"type", "figure"}, {"src", "file:///etc/passwd"}},
        QJsonObject{{"type", "script"}, {"text", "alert(1)"}},
        QJsonObject{{"type", "heading"}, {"level", 99}, {"content", QJsonArray{QJsonObject{{"text", "H"}}}}},
        QJsonValue("not an object"),
    };
    const QList<ArticleBlock> blocks = article_json::fromJson(stored);
    // The paragraph and the heading remain. Both figures go because their addresses are not
    // http(s), and a bad entry does not stop the ones after it from being read.
    QCOMPARE(blocks.size(), 2);
    // Of the three spans, the one with an address but no text is dropped.
    QCOMPARE(blocks[0].content.size(), 2);
    // The forbidden link loses its address but keeps its text, just as when a page is extracted.
    QCOMPARE(blocks[0].content[0].href, QString());
    QCOMPARE(blocks[0].content[1].href, QString("https://a.example/"));
    QCOMPARE(blocks[1].kind, Kind::Heading);
    // A level that is too high is brought down to 6, the deepest HTML heading; the heading itself
    // is kept.
    QCOMPARE(blocks[1].level, 6);
}

void TestArticleExtractor::hostileInputIsBounded_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("articleKept");

    // None of the elements is closed, so the article lies 100,000 levels deep. Work that recursed
    // once per level could run out of stack here.
    QTest::newRow("100,000 nested elements around the article")
        << "<body>" + repeated("<div>", 100'000) + kArticle << true;
    // The </p> arrives while 100,000 b and i elements are still open inside it, and the article
    // has to come out of what follows.
    QTest::newRow("100,000 nested formatting elements")
        << "<body><p>" + repeated("<b><i>", 50'000) + "</p>" + kArticle << true;
    // This input holds no article, so all it asks is that the call returns.
    QTest::newRow("100,000 nested tables") << "<body>" + repeated("<table><tr><td>", 100'000) << false;
    // About 2 MB in a single tag, all with the same attribute name. It stays below the reading
    // limit, so the article after it must still be found.
    QTest::newRow("a million attributes in one tag")
        << "<body><div " + repeated("a ", 1'000'000) + ">" + kArticle + "</div>" << true;
    // 100,000 tags with ten attributes each, 28 bytes a tag, make 2.8 MB before the article. A
    // limit per tag would not notice them.
    QTest::newRow("a million attributes over many tags")
        << "<body><div>" + repeated("<i a b c d e f g h i j>x</i>", 100'000) + kArticle + "</div>"
        << true;
    // 200,000 paragraphs of 40 bytes come to 8,000,000, beyond the 5,242,880 bytes of 5 MiB. The
    // article stands first, so it lies in the part that is read.
    QTest::newRow("past 5 MiB the page is not read")
        << "<body><div>" + kArticle + repeated("<p>filler text here, and more of it.</p>", 200'000)
        << true;
    // The comment opens after the article's div has closed and never ends, so it must not reach
    // back and cost the text before it.
    QTest::newRow("a comment, a script and a tag that never end")
        << "<body><div>" + kArticle + "</div><!-- <p>rest" + repeated("x", 1000) +
               "<script>var s = '" + repeated("y", 1000) + "<div class='" + repeated("z", 1000)
        << true;
}

// No crash and no hang; the article around hostile markup still comes out.
void TestArticleExtractor::hostileInputIsBounded() {
    QFETCH(QByteArray, html);
    QFETCH(bool, articleKept);

    // No time is measured here; a call that never returns is ended by Qt Test's own limit for a
    // test function.
    const Article article = extractArticle(html, kPage);
    if (articleKept) {
        // One phrase from the first paragraph and one from the last show that the article was not
        // cut short. The message is limited to 300 characters because the text can be very long.
        QVERIFY2(article.text.contains("The river rose through the night"),
                 qPrintable(article.text.left(300)));
        QVERIFY(article.text.contains("had held better than anyone expected"));
    }
}

// A core application is enough: the extractor handles images as addresses and draws nothing, so
// the test needs no display.
QTEST_GUILESS_MAIN(TestArticleExtractor)
#include "tst_article_extractor.moc"
