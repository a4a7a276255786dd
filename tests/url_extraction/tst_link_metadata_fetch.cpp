// Link extraction against pages served over loopback: answers, failures, time
// limits, body size limit and decoding by the declared charset.

#include "loopback_http_server.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

using namespace brinka;
using namespace std::chrono_literals;

namespace {

// Typed qint64 so that products such as 4 * kMiB match the qint64 column of bodyLimit_data; QTest
// checks the type of a streamed value against its column.
constexpr qint64 kMiB = 1024 * 1024;
const QChar kReplacement = QChar::ReplacementCharacter;

// Served with status 200 and with 404 and 500 alike, so that only the status can explain a
// different result. It has no description and no image, which extractToItem relies on.
const QByteArray kPage = R"(<html><head>
<meta property="og:title" content="Loopback page">
<meta property="og:site_name" content="Loopback Site">
<meta property="og:type" content="article">
<meta name="keywords" content="one, two">
</head><body>Hello</body></html>)";

QByteArray titled(const QByteArray& title) {
    return "<html><head><title>" + title + "</title></head><body></body></html>";
}

// A page of `size` bytes with its title at the start and a description at `tailAt`.
QByteArray largePage(qint64 size, qint64 tailAt) {
    // tailAt must lie past the 45 bytes of this opening, and size past the 40-byte tag placed at
    // tailAt, or the fillers' lengths turn negative.
    QByteArray body = "<html><head><title>Large</title></head><body>";
    // Each filler is measured against what is already there, so the tag starts at offset tailAt
    // exactly and the body ends at size exactly.
    body += QByteArray(tailAt - body.size(), 'x');
    body += R"(<meta name="description" content="Tail">)";
    body += QByteArray(size - body.size(), 'x');
    return body;
}

// An article: its details in the head, a few paragraphs of prose.
QByteArray articlePage() {
    QByteArray body = R"(<html><head>
<meta property="og:title" content="The flood">
<meta property="og:type" content="article">
</head><body><nav><a href="/">Home</a> <a href="/news">News</a></nav><article>)";
    // 25 words a paragraph, 100 in all, which copyFromTheSameGet counts on.
    for (int i = 0; i < 4; ++i)
        body += "<p>The river rose through the night, and by morning the lower streets of the "
                "town were under water, the shops shuttered and the bridges closed.</p>";
    return body + "</article></body></html>";
}

} // namespace

// The tests share one server whose request log grows from test to test, so they compare counts
// before and after or look at the last entry only.
class TestLinkMetadataFetch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void unfetchableUrls_data();
    void unfetchableUrls();
    void requestHeaders();
    void timeLimit_data();
    void timeLimit();
    void bodyLimit_data();
    void bodyLimit();
    void extractToItem_data();
    void extractToItem();
    void copyFromTheSameGet_data();
    void copyFromTheSameGet();

private:
    LoopbackHttpServer m_server;
};

void TestLinkMetadataFetch::initTestCase() {
    // A failure here makes QTest skip every test function, so none runs against a server that is
    // not there.
    QVERIFY(m_server.isListening());
    m_server.answer("/page", 200, kPage);
    m_server.answer("/missing", 404, kPage);
    m_server.answer("/broken", 500, kPage);
    m_server.answer("/no-content", 204, {});
    m_server.answer("/empty", 200, {});
    m_server.answer("/json", 200, R"({"title": "not html"})", "application/json");
    m_server.redirect("/moved", "/page");
    m_server.redirect("/hop1", "/hop2");
    m_server.redirect("/hop2", "/gone");
    m_server.answer("/gone", 404, kPage);
    m_server.redirect("/loop", "/loop");
    m_server.answer("/latin1", 200, titled("Caf\xe9 cr\xe8me"), "text/html; charset=iso-8859-1");
    // The header names the charset and the page declares none.
    m_server.answer("/windows-1256", 200,
                    titled("\xe3\xd1\xcd\xc8\xc7"), // "مرحبا" in windows-1256
                    "text/html; charset=windows-1256");
    // Header and page agree on windows-1252, but é is written as the UTF-8 bytes C3 A9, which that
    // charset reads as Ã and ©.
    m_server.answer("/utf8-declared-latin1", 200,
                    "<meta charset=\"windows-1252\">" + titled("Caf\xc3\xa9"),
                    "text/html; charset=windows-1252");
    // Three kinds of malformed UTF-8: two bytes that occur nowhere in it (FF FE), a lead byte
    // without its follower (C3 before the bracket) and an encoded surrogate (ED A0 80). The
    // literal is split because b and d are hex digits and would be taken into the \x escape before
    // them.
    m_server.answer("/invalid-utf8", 200,
                    titled("a\xff\xfe"
                           "b\xc3(c\xed\xa0\x80"
                           "d"));
    m_server.answer("/truncated-utf8", 200, titled("ok") + "\xe2\x82");
    m_server.stall("/stall");
    m_server.trickle("/trickle", 50);
    // The headers promise 500 bytes, and the handler neither sends them nor closes the socket, so
    // the client is left waiting for the body.
    m_server.route("/headers-then-silence", [](QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 500\r\n\r\n");
    });
    // The tag takes 40 bytes from 100 before the end, so it is seen only if the body is read
    // nearly to its last byte.
    m_server.answer("/4mib", 200, largePage(4 * kMiB, 4 * kMiB - 100));
    m_server.answer("/exactly-5mib", 200, largePage(5 * kMiB, 5 * kMiB - 100));
    m_server.answer("/6mib", 200, largePage(6 * kMiB, 5 * kMiB + kMiB / 2));
    m_server.endless("/endless", "<html><head><title>Endless</title></head><body>");
    m_server.answer("/article", 200, articlePage());
    m_server.answer("/paper.pdf", 200, "%PDF-1.7\n" + articlePage(), "application/pdf");
    // Byte for byte the body of /article: the Content-Type alone tells them apart.
    m_server.answer("/clip", 200, articlePage(), "video/mp4");
}

// What the answer to the one GET turns into.
void TestLinkMetadataFetch::answers_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("contentType");

    QTest::newRow("200 page") << "/page"
                              << "Loopback page"
                              << "Loopback Site"
                              << "article";
    QTest::newRow("404 with tags") << "/missing"
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("500 with tags") << "/broken"
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("204") << "/no-content"
                         << ""
                         << ""
                         << "";
    // No page text: the platform is not inferred from the address either.
    QTest::newRow("200 with empty body") << "/empty"
                                         << ""
                                         << ""
                                         << "";
    // The JSON body gives no title, but there is text, so the platform falls back to the host of
    // the address.
    QTest::newRow("200 JSON") << "/json"
                              << ""
                              << "127.0.0.1"
                              << "";
    QTest::newRow("redirect to a page") << "/moved"
                                        << "Loopback page"
                                        << "Loopback Site"
                                        << "article";
    QTest::newRow("redirect chain ending in 404") << "/hop1"
                                                  << ""
                                                  << ""
                                                  << "";
    QTest::newRow("redirect loop") << "/loop"
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("unknown path") << "/nowhere"
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("Latin-1 bytes, declared Latin-1")
        << "/latin1" << QString("Café crème") << "127.0.0.1"
        << "";
    QTest::newRow("windows-1256 bytes, declared in the header")
        << "/windows-1256" << QString("مرحبا") << "127.0.0.1"
        << "";
    // Read as declared, even when the bytes say otherwise.
    QTest::newRow("UTF-8 bytes, declared windows-1252")
        << "/utf8-declared-latin1" << QString("CafÃ©") << "127.0.0.1"
        << "";
    // Each %1 becomes one U+FFFD, although the run after the a came from two bad bytes; answers
    // shrinks runs to one before comparing.
    QTest::newRow("malformed UTF-8")
        << "/invalid-utf8" << QString("a%1b%1(c%1d").arg(kReplacement) << "127.0.0.1"
        << "";
    QTest::newRow("body ends inside a character") << "/truncated-utf8"
                                                  << "ok"
                                                  << "127.0.0.1"
                                                  << "";
}

void TestLinkMetadataFetch::answers() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, platform);
    QFETCH(QString, contentType);

    LinkMetadataExtractionProvider provider;
    provider.setTimeout(5s); // loopback answers at once; this only bounds a fault
    // waitFor spins an event loop in this thread until the coroutine has finished, so network
    // events are still handled while the test waits.
    const ItemExtraction extraction = QCoro::waitFor(provider.extract(m_server.url(path)));
    // How many replacement characters one malformed sequence becomes is the
    // decoder's choice; that each is replaced, and nothing else lost, is ours.
    static const QRegularExpression replacementRun(QString("%1+").arg(kReplacement));
    QCOMPARE(QString(extraction.title).replace(replacementRun, kReplacement), title);
    QCOMPARE(extraction.platform, platform);
    QCOMPARE(extraction.contentType, contentType);
    // An empty title and platform stand for a failed or empty answer, where the whole value must
    // equal the empty one, not just the three columns. The JSON row has a platform and is left
    // out.
    if (title.isEmpty() && platform.isEmpty())
        QCOMPARE(extraction, ItemExtraction::empty());
}

// Addresses that are never requested: the server must see nothing.
void TestLinkMetadataFetch::unfetchableUrls_data() {
    QTest::addColumn<QString>("url");

    const QString hostAndPath = m_server.url("/page").mid(QString("http://").size());
    QTest::newRow("no scheme") << hostAndPath;
    QTest::newRow("ftp") << "ftp://" + hostAndPath;
    QTest::newRow("file") << "file:///etc/hostname";
    QTest::newRow("http without host") << "http:///page";
    QTest::newRow("not a URL") << "just some words";
    QTest::newRow("empty") << "";
}

void TestLinkMetadataFetch::unfetchableUrls() {
    QFETCH(QString, url);
    const qsizetype requestsBefore = m_server.requests().size();
    LinkMetadataExtractionProvider provider;
    provider.setTimeout(5s);
    QCOMPARE(QCoro::waitFor(provider.extract(url)), ItemExtraction::empty());
    QCOMPARE(m_server.requests().size(), requestsBefore);
}

void TestLinkMetadataFetch::requestHeaders() {
    LinkMetadataExtractionProvider provider;
    provider.setTimeout(5s);
    QCoro::waitFor(provider.extract(m_server.url("/page")));
    QVERIFY(!m_server.requests().isEmpty());
    // The newest request is the one just made, as the log keeps earlier tests' requests too.
    // Splitting at the newline leaves a carriage return on each line, which the trimmed calls
    // remove.
    const QList<QByteArray> lines = m_server.requests().constLast().split('\n');
    QCOMPARE(lines.constFirst().trimmed(), "GET /page HTTP/1.1");
    const auto header = [&](const QByteArray& name) {
        // Header names are case-insensitive in HTTP, so both sides are lowered; a missing header
        // gives an empty value and fails the comparison.
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith(name.toLower() + ":"))
                return line.mid(name.size() + 1).trimmed();
        return QByteArray();
    };
    QCOMPARE(header("User-Agent"), "Mozilla/5.0 (compatible; BrinkaBot/1.0)");
    QCOMPARE(header("Accept"), "text/html,application/xhtml+xml");
}

// The limit covers the whole exchange: a slow body fails like a silent server.
void TestLinkMetadataFetch::timeLimit_data() {
    QTest::addColumn<QString>("url");

    QTest::newRow("server never answers") << m_server.url("/stall");
    QTest::newRow("headers, then no body") << m_server.url("/headers-then-silence");
    // Bytes keep arriving here, so a limit that started anew with each piece would not end the
    // exchange; one over its whole length does.
    QTest::newRow("body trickles") << m_server.url("/trickle");
}

void TestLinkMetadataFetch::timeLimit() {
    QFETCH(QString, url);
    LinkMetadataExtractionProvider provider;
    // The default has to be read before the next line replaces it. The short limit keeps a row to
    // about 0.8 seconds, as fetch and extract each run into it.
    QCOMPARE(provider.timeout(), 10s);
    provider.setTimeout(400ms);
    QCOMPARE(QCoro::waitFor(provider.fetch(url)), std::nullopt);
    QCOMPARE(QCoro::waitFor(provider.extract(url)), ItemExtraction::empty());
}

// At most 5 MiB of body is read; the head of a larger page still counts.
void TestLinkMetadataFetch::bodyLimit_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("textLength");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");

    const qint64 limit = LinkMetadataExtractionProvider::kMaxBodyBytes;
    QTest::newRow("4 MiB read whole") << "/4mib" << 4 * kMiB << "Large"
                                      << "Tail";
    // A body of exactly the limit is not cut: the tag 100 bytes before its end still gives a
    // description. The page is sized by kMiB and the limit comes from the provider, so a changed
    // constant fails this row.
    QTest::newRow("exactly 5 MiB read whole") << "/exactly-5mib" << limit << "Large"
                                              << "Tail";
    QTest::newRow("6 MiB cut at 5 MiB") << "/6mib" << limit << "Large"
                                        << "";
    QTest::newRow("endless body cut at 5 MiB") << "/endless" << limit << "Endless"
                                               << "";
}

void TestLinkMetadataFetch::bodyLimit() {
    QFETCH(QString, path);
    QFETCH(qint64, textLength);
    QFETCH(QString, title);
    QFETCH(QString, description);

    LinkMetadataExtractionProvider provider;
    provider.setTimeout(8s); // generous for a loaded machine; an unbounded read never ends
    const std::optional<QString> text = QCoro::waitFor(provider.fetch(m_server.url(path)));
    // Reaching the limit is no failure: fetch returns the part it has read.
    QVERIFY(text.has_value());
    QCOMPARE(text->size(), textLength); // the fillers are ASCII: one byte, one character

    const ItemExtraction extraction = QCoro::waitFor(provider.extract(m_server.url(path)));
    QCOMPARE(extraction.title, title);
    QCOMPARE(extraction.description, description);
}

void TestLinkMetadataFetch::extractToItem_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("filled");
    QTest::newRow("page") << "/page" << true;
    QTest::newRow("404") << "/missing" << false;
}

void TestLinkMetadataFetch::extractToItem() {
    QFETCH(QString, path);
    QFETCH(bool, filled);

    LinkMetadataExtractionProvider provider;
    provider.setTimeout(5s);
    ExtractionProvider& extractor = provider;
    const QString url = m_server.url(path);
    const ItemModel item = QCoro::waitFor(extractor.extractToItem(url));
    // The item keeps the address and gets both times even when the page did not come; only the
    // extracted fields stay unset.
    QCOMPARE(item.url, url);
    if (filled) {
        QCOMPARE(item.title, "Loopback page");
        QCOMPARE(item.platform, "Loopback Site");
        QCOMPARE(item.contentType, "article");
        // Made from the keywords "one, two": cut at the comma, without the space.
        QCOMPARE(item.tags, (QStringList{"one", "two"}));
        QVERIFY(!item.description && !item.thumbnailUrl);
    } else {
        QVERIFY(!item.title && !item.platform && !item.contentType && !item.tags);
    }
    QVERIFY(item.createdAt && item.updatedAt);
}

// The details and the readable copy come from one GET: an article's text,
// the empty copy of a page that is not HTML, and no copy (the fetch failed)
// for a page that did not come.
void TestLinkMetadataFetch::copyFromTheSameGet_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("copy"); // -1 none, 0 empty, 1 the article

    QTest::newRow("article") << "/article"
                             << "The flood" << 1;
    QTest::newRow("redirect to a page with no article") << "/moved"
                                                        << "Loopback page" << 0;
    QTest::newRow("PDF") << "/paper.pdf"
                         << "" << 0;
    QTest::newRow("video") << "/clip"
                           << "" << 0;
    QTest::newRow("404") << "/missing"
                         << "" << -1;
}

void TestLinkMetadataFetch::copyFromTheSameGet() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(int, copy);

    LinkMetadataExtractionProvider provider;
    provider.setTimeout(5s);
    const qsizetype before = m_server.requests().size();
    const ItemExtraction extraction = QCoro::waitFor(provider.extract(m_server.url(path)));
    // A redirect costs one more request, so /moved counts 2 and the other rows 1; a second GET for
    // the copy would raise that.
    const qsizetype redirects = path == QLatin1String("/moved") ? 1 : 0;
    QCOMPARE(m_server.requests().size() - before, 1 + redirects);
    // An empty title in a row means it is not checked, not that it must be empty.
    if (!title.isEmpty())
        QCOMPARE(extraction.title, title);
    QCOMPARE(extraction.article.has_value(), copy >= 0);
    // Must return before the lines below reach into article, which holds no value here.
    if (copy < 0)
        return;
    QCOMPARE(!extraction.article->isEmpty(), copy == 1);
    if (copy == 1) {
        QVERIFY(extraction.article->text.startsWith(QLatin1String("The river rose")));
        QVERIFY(!extraction.article->text.contains(QLatin1String("Home")));
        // 4 * 25 = 100; Home and News from the nav would make it 102.
        QCOMPARE(extraction.article->wordCount, 4 * 25);
    }
}

QTEST_GUILESS_MAIN(TestLinkMetadataFetch)
#include "tst_link_metadata_fetch.moc"
