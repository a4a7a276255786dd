// A fetched page's readable copy beside its details: which pages keep one,
// which get the empty copy ("No readable text on this page"), and the same
// charset rule as the details.

#include "modules/capture/extraction/page_copy.h"

#include <QTest>

using namespace brinka;
using namespace brinka::link_metadata;

namespace {

// `words` words of prose in paragraphs of 40.
QByteArray prose(int words) {
    QByteArray body;
    for (int i = 0; i < words; i += 40) {
        body += "<p>";
        for (int w = i; w < std::min(words, i + 40); ++w)
            body += "word" + QByteArray::number(w) + " ";
        body += "</p>";
    }
    return body;
}

QByteArray page(const QByteArray& body, const QByteArray& ogType = {}) {
    QByteArray head = "<title>Page</title>";
    if (!ogType.isEmpty())
        head += "<meta property=\"og:type\" content=\"" + ogType + "\">";
    return "<!doctype html><html><head>" + head + "</head><body><main>" + body +
           "</main></body></html>";
}

} // namespace

class TestPageCopy : public QObject {
    Q_OBJECT

private slots:
    void whichPagesKeepACopy_data();
    void whichPagesKeepACopy();
    void decodedByTheDetailsCharset();
    void noTextNoDetails();
};

// Short pages keep their copy only when they present themselves as an
// article; long ones always do; what is not HTML never does.
void TestPageCopy::whichPagesKeepACopy_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("kept");

    const QByteArray html = "text/html; charset=utf-8";
    const QString post = "https://example.com/2024/a-post";
    const QString front = "https://example.com/";
    QTest::newRow("short article") << page(prose(120), "article") << html << front << true;
    QTest::newRow("short, no type, at a path") << page(prose(120)) << html << post << true;
    QTest::newRow("short, no type, front page") << page(prose(120)) << html << front << false;
    QTest::newRow("short, host without slash")
        << page(prose(120)) << html << "https://example.com" << false;
    QTest::newRow("short website") << page(prose(200), "website") << html << post << false;
    QTest::newRow("short player page") << page(prose(150), "video.other") << html << post << false;
    QTest::newRow("short product page") << page(prose(150), "product") << html << post << false;
    QTest::newRow("long website") << page(prose(400), "website") << html << front << true;
    QTest::newRow("long player page") << page(prose(400), "video.other") << html << post << true;
    QTest::newRow("XHTML") << page(prose(120), "article") << QByteArray("application/xhtml+xml")
                           << post << true;
    QTest::newRow("no Content-Type, markup") << page(prose(120)) << QByteArray() << post << true;
    QTest::newRow("PDF") << QByteArray("%PDF-1.7\n" + prose(400)) << QByteArray("application/pdf")
                         << post << false;
    QTest::newRow("no Content-Type, PDF bytes")
        << QByteArray("%PDF-1.7\n" + prose(400)) << QByteArray() << post << false;
    QTest::newRow("image") << page(prose(400)) << QByteArray("image/png") << post << false;
    QTest::newRow("plain text") << prose(400) << QByteArray("text/plain") << post << false;
}

void TestPageCopy::whichPagesKeepACopy() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, url);
    QFETCH(bool, kept);

    const std::optional<ItemExtraction> extraction = parsePageWithCopy(body, contentType, url);
    QVERIFY(extraction.has_value());
    QVERIFY(extraction->article.has_value());
    const Article& article = *extraction->article;
    QCOMPARE(!article.isEmpty(), kept);
    if (kept) {
        QVERIFY(article.text.startsWith(QLatin1String("word0 word1")));
        QVERIFY(article.wordCount >= 120);
    } else {
        QCOMPARE(article.wordCount, 0);
        QVERIFY(article.text.isEmpty());
    }
}

// Bytes in a charset the header names read as the details read them.
void TestPageCopy::decodedByTheDetailsCharset() {
    // "مدرسة" in windows-1256, repeated into paragraphs.
    QByteArray paragraph = "<p>";
    for (int i = 0; i < 40; ++i)
        paragraph += "\xe3\xcf\xd1\xd3\xc9 ";
    paragraph += "</p>";
    const QByteArray body = "<html><head><title>\xe3\xcf\xd1\xd3\xc9</title>"
                            "<meta property=\"og:type\" content=\"article\"></head><body><main>" +
                            paragraph + paragraph + "</main></body></html>";
    const auto extraction = parsePageWithCopy(body, "text/html; charset=windows-1256",
                                              QStringLiteral("https://example.com/ar/post"));
    QVERIFY(extraction && extraction->article);
    QCOMPARE(extraction->title, QString::fromUtf8("مدرسة"));
    QVERIFY(!extraction->article->isEmpty());
    QVERIFY(extraction->article->text.startsWith(QString::fromUtf8("مدرسة مدرسة")));
    QCOMPARE(extraction->article->wordCount, 80);
    QVERIFY(!extraction->article->text.contains(QChar::ReplacementCharacter));
}

// A page with no text gives neither details nor a copy: the fetch failed.
void TestPageCopy::noTextNoDetails() {
    QCOMPARE(parsePageWithCopy({}, "text/html", QStringLiteral("https://example.com/x")),
             std::nullopt);
}

QTEST_GUILESS_MAIN(TestPageCopy)
#include "tst_page_copy.moc"
