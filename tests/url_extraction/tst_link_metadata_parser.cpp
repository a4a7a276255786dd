// What the page parser makes of tag variants, missing tags and real saved pages.

#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/items/extraction/item_extraction.h"

#include <QFile>
#include <QTest>

using namespace brinka;

namespace {

const QString kUrl = QStringLiteral("https://www.example.com/post/1");
// U+FFFD, which QString::fromUtf8 puts in place of malformed bytes; the Latin-9 page below expects
// it in its title.
const QChar kReplacement = QChar::ReplacementCharacter;

// Wraps a head fragment in a small complete document, so that a row spells out just the tags it is
// about. The fragment goes in verbatim: characters that need escaping must be escaped by the row
// itself.
QString page(const QString& head) {
    return "<!doctype html><html><head>" + head + "</head><body><p>Body</p></body></html>";
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs each test with the slot of the
// same name plus _data. The data slot fills a table, and the test then runs once per row and
// fetches the columns by name, so addColumn and QFETCH must agree in both name and type. The class
// has no fields: a row carries its whole input and its expected result, and rows can be added or
// moved freely. Most tests call link_metadata::parse and compare one field of the result.
class TestLinkMetadataParser : public QObject {
    Q_OBJECT

private slots:
    void metaTagForms_data();
    void metaTagForms();
    void title_data();
    void title();
    void description_data();
    void description();
    void thumbnail_data();
    void thumbnail();
    void contentType_data();
    void contentType();
    void platform_data();
    void platform();
    void tags_data();
    void tags();
    void entities_data();
    void entities();
    void nonHtmlBody();
    void hostilePages_data();
    void hostilePages();
    void itemFromExtraction_data();
    void itemFromExtraction();
    void corpusPagesAllParse();
    void corpusKnownPages_data();
    void corpusKnownPages();
};

// How an og:title tag may be written; the title shows whether it was found.
void TestLinkMetadataParser::metaTagForms_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("title");

    // Put after tags that must not match. Expecting "Fallback" rather than an empty title shows
    // that the parser passed over the meta tag and went on to the title element.
    const QString fallback = "<title>Fallback</title>";
    QTest::newRow("property then content") << R"(<meta property="og:title" content="Found">)"
                                           << "Found";
    QTest::newRow("content then property") << R"(<meta content="A &amp; B" property="og:title">)"
                                           << "A & B";
    QTest::newRow("single quotes") << R"(<meta property='og:title' content='Found'>)"
                                   << "Found";
    // The property value opens with one kind of quote and closes with the other, and still counts
    // as og:title. A strict HTML reader would run on to the next double quote instead.
    QTest::newRow("mixed quotes") << R"(<meta property="og:title' content='Found'>)"
                                  << "Found";
    QTest::newRow("self-closing") << R"(<meta property="og:title" content="Found" />)"
                                  << "Found";
    QTest::newRow("upper-case tag and names") << R"(<META PROPERTY="OG:TITLE" CONTENT="Found">)"
                                              << "Found";
    QTest::newRow("spans lines") << "<meta\n  property=\"og:title\"\n  content=\"Found\"\n>"
                                 << "Found";
    QTest::newRow("other attributes around")
        << R"(<meta data-x="1" property="og:title" id="t" content="Found" data-y="2">)"
        << "Found";
    // The content value ends at the kind of quote that opened it. If either kind could end it, the
    // title would be cut to "It".
    QTest::newRow("content with the other quote inside")
        << R"(<meta property="og:title" content="It's here">)"
        << "It's here";
    QTest::newRow("single-quoted content with double quotes")
        << R"(<meta property="og:title" content='Say "hi"'>)"
        << R"(Say "hi")";
    QTest::newRow("first of two tags wins")
        << R"(<meta property="og:title" content="First"><meta property="og:title" content="Second">)"
        << "First";
    // The property has to match as a whole; starting with og:title is not enough.
    QTest::newRow("og:title:alt is another tag")
        << R"(<meta property="og:title:alt" content="Alt">)" + fallback << "Fallback";
    QTest::newRow("name= is not property=")
        << R"(<meta name="og:title" content="By name">)" + fallback << "Fallback";
    QTest::newRow("value= is not content=")
        << R"(<meta property="og:title" value="Wrong">)" + fallback << "Fallback";
    // HTML itself allows spaces around the equals sign. This row and the next pin the narrower set
    // of forms that the parser takes, so widening it shows up here.
    QTest::newRow("spaces around = are not matched")
        << R"(<meta property = "og:title" content="Spaced">)" + fallback << "Fallback";
    QTest::newRow("unquoted value is not matched")
        << R"(<meta property=og:title content="Bare">)" + fallback << "Fallback";
    // The search for content stops at the tag's own '>'. Without that limit the title would be
    // "Neighbour", taken from an unrelated tag.
    QTest::newRow("content of the next tag is not borrowed")
        << R"(<meta property="og:title"><meta name="x" content="Neighbour">)" + fallback
        << "Fallback";
    // An empty content counts as a missing tag, so the next source of the title gets its turn.
    QTest::newRow("empty content falls back")
        << R"(<meta property="og:title" content="">)" + fallback << "Fallback";
    // The empty double-quoted value settles the matter for this tag: the single-quoted one after
    // it is not tried, and the title element is used.
    QTest::newRow("empty double-quoted content hides a single-quoted one")
        << R"(<meta property="og:title" content="" content='Hidden'>)" + fallback << "Fallback";
    // The content is not empty, so it is taken; trimming then leaves nothing.
    // Until its '>', a tag holds what follows, other tags' starts included.
    QTest::newRow("a tag opened inside an unclosed one")
        << R"(<meta property="og:title" <meta name="x" content="Inner">)" + fallback << "Inner";
    QTest::newRow("blank content is taken, not a fallback")
        << R"(<meta property="og:title" content="   ">)" + fallback << "";
}

void TestLinkMetadataParser::metaTagForms() {
    QFETCH(QString, head);
    QFETCH(QString, title);
    QCOMPARE(link_metadata::parse(page(head), kUrl).title, title);
}

// These rows hold whole documents, since each calls page() itself; title() must therefore pass
// them on without wrapping them again.
void TestLinkMetadataParser::title_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("title");

    QTest::newRow("og:title over title element")
        << page(R"(<title>Element</title><meta property="og:title" content="Graph">)") << "Graph";
    QTest::newRow("empty og:title, spaced title element")
        << page(R"(<meta property="og:title" content=""><title>  Word  </title>)") << "Word";
    QTest::newRow("title element with attributes")
        << page(R"(<title data-rh="true">Element</title>)") << "Element";
    // 8211 is hexadecimal 2013, the en dash, so the title element gets both named and numeric
    // references decoded, as meta content does.
    QTest::newRow("title element decoded") << page("<title>Tom &amp; Jerry &#8211; Home</title>")
                                           << QString::fromUtf8("Tom & Jerry – Home");
    QTest::newRow("title element over lines")
        << page("<title>\n  Line one\n</title>") << "Line one";
    // A '<' other than the closing tag makes the element unusable. The result is empty, neither
    // "a" nor "a b".
    QTest::newRow("title element holding a tag is skipped")
        << page("<title>a <b>b</b></title>") << "";
    QTest::newRow("empty title element") << page("<title></title>") << "";
    QTest::newRow("nothing") << page("") << "";
}

void TestLinkMetadataParser::title() {
    QFETCH(QString, html);
    QFETCH(QString, title);
    QCOMPARE(link_metadata::parse(html, kUrl).title, title);
}

void TestLinkMetadataParser::description_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("description");

    // The plain description stands first in the page and still loses: the choice goes by the kind
    // of tag, not by position.
    QTest::newRow("og:description over description")
        << R"(<meta name="description" content="Plain"><meta property="og:description" content="Graph">)"
        << "Graph";
    QTest::newRow("description when og:description is missing")
        << R"(<meta name="description" content="Plain">)"
        << "Plain";
    QTest::newRow("description when og:description is empty")
        << R"(<meta property="og:description" content=""><meta name="description" content="Plain">)"
        << "Plain";
    QTest::newRow("twitter:description is not read")
        << R"(<meta name="twitter:description" content="Tweet">)"
        << "";
    // The attribute that names a tag is part of the match: og:description is looked for under
    // property=, description under name=.
    QTest::newRow("property=description is not name=description")
        << R"(<meta property="description" content="Wrong">)"
        << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestLinkMetadataParser::description() {
    QFETCH(QString, head);
    QFETCH(QString, description);
    QCOMPARE(link_metadata::parse(page(head), kUrl).description, description);
}

// A QVariant column lets a row say "no thumbnail" with a null value, which a QString column could
// not tell apart from an empty address.
void TestLinkMetadataParser::thumbnail_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QVariant>("thumbnail"); // null when absent

    QTest::newRow("absolute")
        << R"(<meta property="og:image" content="https://cdn.example.com/a.png">)"
        << QVariant("https://cdn.example.com/a.png");
    // The leading slash replaces the whole path of kUrl, so /post/1 leaves no trace in the result.
    QTest::newRow("relative resolved against the page")
        << R"(<meta property="og:image" content="/img/a.png">)"
        << QVariant("https://www.example.com/img/a.png");
    // Two leading slashes keep just the scheme of the page, here https, and bring their own host.
    QTest::newRow("protocol-relative")
        << R"(<meta property="og:image" content="//cdn.example.com/a.png">)"
        << QVariant("https://cdn.example.com/a.png");
    // What follows the colon after the host stands where a port belongs, and "image" is not a
    // number, so the address cannot be parsed.
    QTest::newRow("invalid address refused")
        << R"(<meta property="og:image" content="hTtps://5.l17g:image">)" << QVariant();
    // An address with a scheme such as file, data, javascript or qrc gives no thumbnail at all;
    // the raw text is not passed on for a later step to judge.
    QTest::newRow("file address refused")
        << R"(<meta property="og:image" content="file:///home/u/.ssh/id_rsa">)" << QVariant();
    QTest::newRow("data address refused")
        << R"(<meta property="og:image" content="data:image/svg+xml,&lt;svg/&gt;">)" << QVariant();
    // The raw string needs its own delimiter x because the text contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    QTest::newRow("script address refused")
        << R"x(<meta property="og:image" content="javascript:alert(1)">)x" << QVariant();
    // Found by fuzzing: a scheme written in mixed case must not slip past
    // the later "is this an outside address" checks.
    QTest::newRow("scheme case normalised")
        << R"(<meta property="og:image" content="hTtpS://cdn.example.com/a.png">)"
        << QVariant("https://cdn.example.com/a.png");
    QTest::newRow("qrc address refused")
        << R"(<meta property="og:image" content="qrc:/icons/logo.svg">)" << QVariant();
    // Entities are decoded before the value is used as an address; otherwise the second parameter
    // would be called "amp;h" instead of "h".
    QTest::newRow("query ampersands decoded")
        << R"(<meta property="og:image" content="https://x.com/i?w=1&amp;h=2">)"
        << QVariant("https://x.com/i?w=1&h=2");
    // Two rules meet here: og:image:width is passed over although it comes first, and "a.png"
    // without a slash replaces just the last part of /post/1, giving /post/a.png.
    QTest::newRow("og:image:width first is not og:image")
        << R"(<meta property="og:image:width" content="1200"><meta property="og:image" content="a.png">)"
        << QVariant("https://www.example.com/post/a.png");
    QTest::newRow("twitter:image is not read")
        << R"(<meta name="twitter:image" content="t.png">)" << QVariant();
    // Empty content has to be caught before resolving, because an empty reference resolves to the
    // address of the page itself.
    QTest::newRow("empty") << R"(<meta property="og:image" content="">)" << QVariant();
    QTest::newRow("missing") << "" << QVariant();
}

void TestLinkMetadataParser::thumbnail() {
    QFETCH(QString, head);
    QFETCH(QVariant, thumbnail);
    // Turns the null variant into nullopt, so the comparison tells an absent thumbnail from one
    // that is present but empty.
    const std::optional<QString> expected =
        thumbnail.isNull() ? std::nullopt : std::optional(thumbnail.toString());
    QCOMPARE(link_metadata::parse(page(head), kUrl).thumbnailUrl, expected);
}

void TestLinkMetadataParser::contentType_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("contentType");

    const auto ogType = [](const QString& type) {
        return QString(R"(<meta property="og:type" content="%1">)").arg(type);
    };
    // The rows pin a mapping to a few words: "video", alone or with a dotted suffix, gives
    // "video"; exactly "article" gives "article"; the other types listed give "other".
    QTest::newRow("video") << ogType("video") << "video";
    QTest::newRow("video.movie") << ogType("video.movie") << "video";
    QTest::newRow("video.other") << ogType("video.other") << "video";
    // The value is compared with its case, unlike the property name, where OG:TITLE is found as
    // well.
    QTest::newRow("capital V") << ogType("Video") << "other";
    QTest::newRow("article") << ogType("article") << "article";
    QTest::newRow("Article") << ogType("Article") << "other";
    // The suffix rule holds for video alone: "article.news" is not an article.
    QTest::newRow("article with suffix") << ogType("article.news") << "other";
    QTest::newRow("music.song") << ogType("music.song") << "other";
    QTest::newRow("music.album") << ogType("music.album") << "other";
    QTest::newRow("website") << ogType("website") << "other";
    // No type and an unknown type stay apart: an empty or missing og:type gives an empty string,
    // not "other".
    QTest::newRow("empty is missing") << ogType("") << "";
    QTest::newRow("missing") << ""
                             << "";
}

void TestLinkMetadataParser::contentType() {
    QFETCH(QString, head);
    QFETCH(QString, contentType);
    QCOMPARE(link_metadata::parse(page(head), kUrl).contentType, contentType);
}

// The address is a column here because, without a site name, the platform is taken from its host.
void TestLinkMetadataParser::platform_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("platform");

    const QString siteName = R"(<meta property="og:site_name" content="Example News">)";
    QTest::newRow("site name") << siteName << kUrl << "Example News";
    QTest::newRow("host without www.") << "" << kUrl << "example.com";
    QTest::newRow("host without www., upper case") << ""
                                                   << "https://WWW.Example.COM/a"
                                                   << "example.com";
    QTest::newRow("sub-domain kept") << ""
                                     << "https://m.youtube.com/watch?v=1"
                                     << "m.youtube.com";
    // The dot belongs to the prefix. In "wwwx." the letters www are followed by x, so nothing is
    // cut off.
    QTest::newRow("only a leading www.") << ""
                                         << "https://wwwx.example.com/"
                                         << "wwwx.example.com";
    QTest::newRow("host with port") << ""
                                    << "http://localhost:8080/a"
                                    << "localhost";
    QTest::newRow("empty site name falls back")
        << R"(<meta property="og:site_name" content="">)" << kUrl << "example.com";
    // Text that has no host leaves the platform empty; the address itself is not used as a
    // stand-by.
    QTest::newRow("no host") << ""
                             << "not a url"
                             << "";
    QTest::newRow("empty url") << ""
                               << ""
                               << "";
}

void TestLinkMetadataParser::platform() {
    QFETCH(QString, head);
    QFETCH(QString, url);
    QFETCH(QString, platform);
    QCOMPARE(link_metadata::parse(page(head), url).platform, platform);
}

void TestLinkMetadataParser::tags_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QStringList>("tags");

    const auto keywords = [](const QString& content) {
        return QString(R"(<meta name="keywords" content="%1">)").arg(content);
    };
    // Splitting at the commas gives a, b, a blank, c, d, e, f and g. The blank is dropped before
    // the limit of five is counted, so e still gets in and f and g are cut; counting first would
    // have ended the list at d.
    QTest::newRow("first five, blanks dropped")
        << keywords("a, b,, c ,d,  e, f, g") << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("fewer than five") << keywords("rust,  qt ") << QStringList{"rust", "qt"};
    QTest::newRow("one keyword") << keywords("single") << QStringList{"single"};
    QTest::newRow("spaces inside kept")
        << keywords("red wine, olive oil") << QStringList{"red wine", "olive oil"};
    QTest::newRow("only commas") << keywords(" , ,") << QStringList{};
    QTest::newRow("empty") << keywords("") << QStringList{};
    QTest::newRow("missing") << "" << QStringList{};
    QTest::newRow("property=keywords is not read")
        << R"(<meta property="keywords" content="a,b">)" << QStringList{};
}

void TestLinkMetadataParser::tags() {
    QFETCH(QString, head);
    QFETCH(QStringList, tags);
    const ItemExtraction extraction = link_metadata::parse(page(head), kUrl);
    QCOMPARE(extraction.tags, tags);
    // The page parser leaves relatedLinks empty, whatever keywords the page has.
    QVERIFY(extraction.relatedLinks.isEmpty());
}

void TestLinkMetadataParser::entities_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("the seven entities")
        << "&lt;b&gt; &quot;x&quot; &#39;y&#39; &apos;z&apos;&nbsp;&amp;"
        << R"(<b> "x" 'y' 'z' &)";
    // This row and the next belong together. Here &amp;amp;lt; turns into &amp;lt; and that is
    // decoded again to "<", while in the next row &amp;amp;amp; stops at &amp;amp;. Changing the
    // order in which entities are replaced would change one or the other.
    QTest::newRow("escaped entity decodes twice") << "a &amp;lt; b"
                                                  << "a < b";
    QTest::newRow("escaped ampersand decodes once") << "a &amp;amp; b"
                                                    << "a &amp; b";
    QTest::newRow("numeric and named others") << "erm&ouml;glicht f&uuml;r &#8211; &eacute; &#x27;"
                                              << QString::fromUtf8("ermöglicht für – é '");
    // U+1F600 lies above U+FFFF and takes two QChars in a QString, so a decoder that built a
    // single QChar would lose it. Hexadecimal 41 is 65, the letter A, and the X may be a capital.
    QTest::newRow("astral and upper-case hex") << "&#x1F600; &#X41;" << QString::fromUtf8("😀 A");
    // Zero, the lone surrogate D800 and a number above the last code point, hexadecimal 10FFFF,
    // name no character. Each becomes exactly one U+FFFD, and the letters around it stay.
    QTest::newRow("no character") << "a&#0;b&#xD800;c&#99999999;d"
                                  << QString::fromUtf8("a\uFFFDb\uFFFDc\uFFFDd");
    // What is not a complete, known reference stays in the text as it was written, so a bare
    // "AT&T" survives.
    QTest::newRow("unknown, unended and bare kept") << "&bogus; &ouml &; AT&T &#; &#xZZ;"
                                                    << "&bogus; &ouml &; AT&T &#; &#xZZ;";
    QTest::newRow("upper-case entity kept") << "&AMP;"
                                            << "&AMP;";
    // Trimming has to come after decoding: before it, the ends of the value are the letters of the
    // entity and not a space.
    QTest::newRow("nbsp at the ends trimmed") << "&nbsp;word&nbsp;"
                                              << "word";
}

void TestLinkMetadataParser::entities() {
    QFETCH(QString, content);
    QFETCH(QString, decoded);
    // The content sits between double quotes, so a row must write a double quote as &quot;; a bare
    // one would end the attribute early.
    const QString head = QString(R"(<meta property="og:title" content="%1">)").arg(content);
    QCOMPARE(link_metadata::parse(page(head), kUrl).title, decoded);
}

// A body that is not HTML yields no tags, but the platform still comes from the address.
void TestLinkMetadataParser::nonHtmlBody() {
    const ItemExtraction extraction =
        link_metadata::parse(R"({"title": "json", "og:title": "no"})", kUrl);
    // Comparing whole extractions makes the test fail if any field that takes part in the
    // comparison was filled from the JSON, not just the title.
    ItemExtraction expected;
    expected.platform = "example.com";
    QCOMPARE(extraction, expected);
}

// Pages written to make a scan read the same bytes again for every tag: they
// still give what their one closed tag says (and take a moment, not minutes).
void TestLinkMetadataParser::hostilePages_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // Repeats a pattern until the result has at least 2 MiB, that is 2,097,152 bytes. Whole copies
    // are appended, so the six bytes of "<meta " end up as 349,526 copies and 2,097,156 bytes. The
    // pattern must not be empty, or the loop would not end.
    const auto wall = [](QByteArrayView pattern) {
        QByteArray bytes;
        while (bytes.size() < 2 * 1024 * 1024)
            bytes.append(pattern);
        return bytes;
    };
    // Some 350,000 tag starts share the one '>' at the very end. Looking for the end anew from
    // each start would read the remaining text each time, so the work would grow with the square
    // of the page size.
    QTest::newRow("unclosed <meta tags")
        << wall("<meta ") + R"(property="og:title" content="Found">)"
        << "Found"
        << "";
    // Whichever start is taken, a name="x" comes before name="description". A first name that does
    // not fit must not end the search within the tag.
    QTest::newRow("unclosed tags with attributes")
        << wall(R"(<meta name="x" a='b' )") + R"(name="description" content="Said">)"
        << ""
        << "Said";
    // The reverse case: a single tag start with hundreds of thousands of attributes before the
    // ones that count.
    QTest::newRow("one tag of many attributes")
        << "<meta " + wall(R"(a="b" )") + R"(property="og:title" content="Last">)"
        << "Last"
        << "";
    // Up to the first '>', all the repeated starts read as the inside of one title tag, so its
    // text is just "Named".
    QTest::newRow("unclosed <title tags") << wall("<title ") + ">Named</title>"
                                          << "Named"
                                          << "";
    // Each text is followed by a '<' that does not begin a closing tag, so no title element is
    // ever complete.
    QTest::newRow("titles that never end") << wall("<title>text<") << ""
                                           << "";
    // Every '&' might start a reference; none ends.
    QTest::newRow("a description of '&'")
        << R"(<meta name="description" content=")" + wall("&") + R"(">)"
        << "" << QString(wall("&"));
}

// Sends the same page through both entry points, parsePage on the bytes and parse on the decoded
// text, and expects the same values from each.
void TestLinkMetadataParser::hostilePages() {
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, description);
    // With no content type given and no charset in the body, the page is read as UTF-8. value()
    // throws on an empty optional, which parsePage returns for a page without text; these bodies
    // all have some.
    const ItemExtraction extraction = link_metadata::parsePage(body, {}, kUrl).value();
    QCOMPARE(extraction.title, title);
    QCOMPARE(extraction.description, description);
    // The same page as text (a page in another charset is scanned decoded).
    const ItemExtraction decoded = link_metadata::parse(QString::fromUtf8(body), kUrl);
    QCOMPARE(decoded.title, title);
    QCOMPARE(decoded.description, description);
}

void TestLinkMetadataParser::itemFromExtraction_data() {
    QTest::addColumn<bool>("filled");
    QTest::newRow("filled page") << true;
    QTest::newRow("empty extraction") << false;
}

// Builds an item twice, from a full extraction and from a default one, to show that filled fields
// are carried over and empty ones become absent.
void TestLinkMetadataParser::itemFromExtraction() {
    QFETCH(bool, filled);
    ItemExtraction extraction;
    if (filled) {
        extraction.title = "Title";
        extraction.description = "About";
        extraction.contentType = "video";
        extraction.tags = QStringList{"a", "b"};
        extraction.platform = "YouTube";
        extraction.thumbnailUrl = "https://i.example.com/t.jpg";
    }
    const QString url = "youtube.com/watch?v=1"; // kept exactly as given
    // Taken before the call, so that a createdAt at or after it must have been set during the
    // call.
    const QDateTime before = QDateTime::currentDateTime();
    // The namespace is needed: inside this method the plain name finds the test slot of the same
    // name, which hides the function.
    const ItemModel item = brinka::itemFromExtraction(url, extraction);

    QCOMPARE(item.url, url);
    if (filled) {
        QCOMPARE(item.title, "Title");
        QCOMPARE(item.description, "About");
        QCOMPARE(item.contentType, "video");
        // The extra parentheses keep the macro from taking the comma inside the braces as the
        // start of another argument.
        QCOMPARE(item.tags, (QStringList{"a", "b"}));
        QCOMPARE(item.platform, "YouTube");
        QCOMPARE(item.thumbnailUrl, "https://i.example.com/t.jpg");
    } else {
        // Absent, not empty: the backend then fills the title from the address.
        QVERIFY(!item.title && !item.description && !item.contentType && !item.tags &&
                !item.platform && !item.thumbnailUrl);
    }
    // The extraction has an empty list of links in both rows, and the item must then hold no list
    // at all.
    QVERIFY(!item.relatedLinks);
    QVERIFY(!item.id && !item.collection && !item.color && !item.deletedAt);
    QVERIFY(!item.isPinned);
    // The two stamps may be equal or the update slightly later, so the test does not depend on one
    // single reading of the clock.
    QVERIFY(item.createdAt && *item.createdAt >= before);
    QVERIFY(item.updatedAt && *item.updatedAt >= *item.createdAt);
}

// Every saved page, including the ones that are not UTF-8 or lie about their
// charset, parses; each names a platform (its site name or its host).
void TestLinkMetadataParser::corpusPagesAllParse() {
    // The directory macro must expand to a string literal, because it is joined to the path by
    // placing the two side by side. Lines of the manifest are tab-separated, with the file name
    // first and the address second.
    QFile manifest(BRINKA_CORPUS_DIR "/manifest.tsv");
    QVERIFY2(manifest.open(QIODevice::ReadOnly), qPrintable(manifest.fileName()));
    int pages = 0;
    while (!manifest.atEnd()) {
        // readLine keeps the line break; trimming takes it off before the split, so it cannot end
        // up in the address of a line with two fields.
        const QList<QByteArray> fields = manifest.readLine().trimmed().split('\t');
        if (fields.size() < 2)
            continue;
        QFile file(BRINKA_CORPUS_DIR "/pages/" + fields[0]);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // fromUtf8 does not fail on bytes that are not UTF-8 but replaces them, so pages in other
        // charsets reach the parser with damaged text and must still parse.
        const ItemExtraction extraction =
            link_metadata::parse(QString::fromUtf8(file.readAll()), QString::fromUtf8(fields[1]));
        QVERIFY2(!extraction.platform.isEmpty(), fields[0].constData());
        QVERIFY2(extraction.tags.size() <= 5, fields[0].constData());
        ++pages;
    }
    // With an empty manifest the loop would check nothing and the test would pass, so at least one
    // page must have been read.
    QVERIFY(pages > 0);
}

// The column firstTags lists just the leading tags of a page, and an empty list makes no statement
// about its tags.
void TestLinkMetadataParser::corpusKnownPages_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QVariant>("thumbnail");
    QTest::addColumn<QStringList>("firstTags");

    QTest::newRow("YouTube video")
        << "072.html"
        << "Star Wars 8 THE LAST JEDI Official TRAILER (2017) Daisy Ridley, Disney Movie HD"
        << "YouTube"
        << "video" << QVariant("https://i.ytimg.com/vi/hwMkbaS_M_c/maxresdefault.jpg")
        << QStringList{"Official", "Trailer", "Movie", "Clip", "TV Spot"};
    QTest::newRow("arXiv, relative image")
        << "047.html"
        << "Attention Is All You Need"
        << "arXiv.org"
        << "other" << QVariant("https://arxiv.org/static/browse/0.3.4/images/arxiv-logo-fb.png")
        << QStringList{};
    QTest::newRow("no Open Graph: title element and host")
        << "026.html"
        << "cucumber yogurt raita salad | smitten kitchen"
        << "smittenkitchen.com"
        << "" << QVariant() << QStringList{};
    // In Latin-9 the two accented letters are single bytes that are not valid UTF-8 here, so each
    // turns into one U+FFFD. A single arg() call is enough, since it fills every %1 in the text.
    QTest::newRow("Latin-9 page read as UTF-8")
        << "113.html"
        << QString("La negociaci%1n entre Junts y el PSOE se alarga por \"discrepancias en "
                   "elementos esenciales\" "
                   "de la ley de amnist%1a")
               .arg(kReplacement)
        << "ELMUNDO"
        << "article"
        << QVariant("https://phantom-elmundo.unidadeditorial.es/f0abd6550155326ac2af31d34c809830/"
                    "crop/23x27/3055x2048/resize/1200/f/webp/assets/multimedia/imagenes/2023/11/02/"
                    "16989311948239.jpg")
        << QStringList{"espana", "PSOE", "Carles Puigdemont"};
    // Nothing here comes from Open Graph tags: the title is that of the title element, the
    // platform is the host, and type and image stay empty.
    QTest::newRow("og tags by name and value are not read")
        << "131.html"
        << QString::fromUtf8(
               "Intel NUCで最新SSDを比較してみた：さらば平成、さらば水冷、いくぜNUC（1/2 ページ） "
               "- ITmedia PC USER")
        << "itmedia.co.jp"
        << "" << QVariant() << QStringList{};
    QTest::newRow("escaped ampersand in content")
        << "016.html"
        << "microlinkhq/mql: Microlink Query Language. The official HTTP client to interact with "
           "Microlink API for Node.js, browsers & Deno."
        << "GitHub"
        << "other"
        << QVariant(
               "https://opengraph.githubassets.com/"
               "0d2af1011fc53210b9778b88a31fa2f993cc70fad0b68c8dfa4553cfc124f7dc/microlinkhq/mql")
        << QStringList{};
}

// Looks up the address of the page in the manifest first, since relative images and the fallback
// platform depend on it, and then parses the saved file.
void TestLinkMetadataParser::corpusKnownPages() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, platform);
    QFETCH(QString, contentType);
    QFETCH(QVariant, thumbnail);
    QFETCH(QStringList, firstTags);

    QString url;
    QFile manifest(BRINKA_CORPUS_DIR "/manifest.tsv");
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    // An empty url doubles as "not found yet", so the loop ends at the first line that names the
    // file.
    while (!manifest.atEnd() && url.isEmpty()) {
        // The line is not trimmed here, so its line break stays on the last field. The address is
        // free of it as long as another field follows.
        const QList<QByteArray> fields = manifest.readLine().split('\t');
        if (fields.size() >= 2 && fields[0] == file.toUtf8())
            url = QString::fromUtf8(fields[1]);
    }
    QVERIFY2(!url.isEmpty(), qPrintable(file));

    // From here on, page is the file and hides the helper function of that name.
    QFile page(BRINKA_CORPUS_DIR "/pages/" + file);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const ItemExtraction extraction = link_metadata::parse(QString::fromUtf8(page.readAll()), url);
    QCOMPARE(extraction.title, title);
    QCOMPARE(extraction.platform, platform);
    QCOMPARE(extraction.contentType, contentType);
    QCOMPARE(extraction.thumbnailUrl,
             thumbnail.isNull() ? std::nullopt : std::optional(thumbnail.toString()));
    // Compares as many tags as the row lists. For the row with three tags, a fourth on the page
    // does not matter; for an empty list, mid(0, 0) is empty too and always matches.
    QCOMPARE(extraction.tags.mid(0, firstTags.size()), firstTags);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLinkMetadataParser)
#include "tst_link_metadata_parser.moc"
