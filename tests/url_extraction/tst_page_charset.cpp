// Pages read from their bytes: which charset a page declares, that pages in
// other charsets show their real text, and that scanning UTF-8 bytes directly
// finds exactly what scanning the decoded text finds.

#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/capture/extraction/page_charset.h"

#include <QFile>
#include <QStringDecoder>
#include <QTest>

using namespace brinka;

namespace {

// Pages that name no site get their platform from this host, which is why some fixtures expect
// "example.com".
const QString kUrl = QStringLiteral("https://www.example.com/post/1");
const QChar kReplacement = QChar::ReplacementCharacter;

// Gives an empty array when the file cannot be opened, just as for an empty file. The caller has
// to check for that, or a missing fixture would look like a blank page.
QByteArray fixture(const QString& name) {
    QFile file(BRINKA_TEST_DATA_DIR "/pages/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests follow a page on its way in: first the charset that declaredCharset picks from the
// bytes and the content type, then what parsePage makes of the decoded page, and last whether
// parsePage on UTF-8 bytes agrees with parse on the same text. Slots run in the order they are
// declared, so the check for decoders comes first and names the cause before the tests that depend
// on it fail.
class TestPageCharset : public QObject {
    Q_OBJECT

private slots:
    void decodersAvailable();
    void declaredCharset_data();
    void declaredCharset();
    void fixturePages_data();
    void fixturePages();
    void undecodable_data();
    void undecodable();
    void blankPages_data();
    void blankPages();
    void utf8BytesMatchDecodedText_data();
    void utf8BytesMatchDecodedText();
    void corpusBytesMatchDecodedText_data();
    void corpusBytesMatchDecodedText();
};

// The pages below need ICU's decoders in Qt; without them every one reads as UTF-8.
void TestPageCharset::decodersAvailable() {
    for (const char* name : {"windows-1256", "Shift_JIS", "windows-1252", "EUC-KR", "GB2312"})
        QVERIFY2(QStringDecoder(name).isValid(), name);
}

void TestPageCharset::declaredCharset_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("charset");

    const QByteArray meta = R"(<head><meta charset="windows-1256"><title>x</title>)";
    // An empty result means that nothing was declared.
    QTest::newRow("nothing declared")
        << QByteArray("<title>x</title>") << QByteArray("text/html") << QByteArray();
    // The name comes back as the page or header spells it; it is not turned into a standard form,
    // as "euc-kr" below shows too.
    QTest::newRow("header") << QByteArray("<title>x</title>")
                            << QByteArray("text/html; charset=ISO-8859-1")
                            << QByteArray("ISO-8859-1");
    QTest::newRow("header, quoted, upper-case name")
        << QByteArray() << QByteArray(R"(text/html; CHARSET="Shift_JIS")")
        << QByteArray("Shift_JIS");
    QTest::newRow("header wins over meta")
        << meta << QByteArray("text/html; charset=utf-8") << QByteArray("utf-8");
    QTest::newRow("meta charset") << meta << QByteArray("text/html") << QByteArray("windows-1256");
    QTest::newRow("meta charset unquoted, upper case")
        << QByteArray("<META CHARSET=euc-kr>") << QByteArray() << QByteArray("euc-kr");
    QTest::newRow("meta charset self-closing")
        << QByteArray("<meta charset='big5' />") << QByteArray() << QByteArray("big5");
    QTest::newRow("meta http-equiv")
        << QByteArray(R"(<meta http-equiv="Content-Type" content="text/html; charset=gb2312">)")
        << QByteArray() << QByteArray("gb2312");
    QTest::newRow("http-equiv without a charset is no declaration")
        << QByteArray(
               R"(<meta http-equiv="Content-Type" content="text/html"><meta charset="koi8-r">)")
        << QByteArray() << QByteArray("koi8-r");
    QTest::newRow("the first declaration wins")
        << QByteArray(R"(<meta charset="windows-1251"><meta charset="koi8-r">)") << QByteArray()
        << QByteArray("windows-1251");
    QTest::newRow("a declaration in a comment does not count")
        << QByteArray(R"(<!-- <meta charset="koi8-r"> --><meta charset="windows-1251">)")
        << QByteArray() << QByteArray("windows-1251");
    // Two traps in one row: name="charset" declares nothing, and the '>' inside the quoted "a>b"
    // does not end the tag. If it did, charset='big5' would be missed.
    QTest::newRow("other meta tags are passed over")
        << QByteArray(R"(<meta name="charset" content="x"><meta content="a>b" charset='big5'>)")
        << QByteArray() << QByteArray("big5");
    // With 4096 spaces in front, the tag starts at offset 4096, the first byte past the part that
    // is searched.
    QTest::newRow("beyond the first 4 KB")
        << QByteArray(4096, ' ') + R"(<meta charset="windows-1256">)" << QByteArray()
        << QByteArray();
    // A meta tag that can be read byte by byte as ASCII cannot stand in a UTF-16 page, so the
    // declaration is taken as UTF-8.
    QTest::newRow("UTF-16 in a meta reads as UTF-8")
        << QByteArray(R"(<meta charset="utf-16">)") << QByteArray() << QByteArray("UTF-8");
    // EF BB BF is the UTF-8 byte-order mark. With the rows above, the order of precedence is mark,
    // header, then meta tag.
    QTest::newRow("byte-order mark wins over the header")
        << QByteArray("\xEF\xBB\xBF<title>x</title>") << QByteArray("text/html; charset=big5")
        << QByteArray("UTF-8");
}

void TestPageCharset::declaredCharset() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, charset);
    QCOMPARE(link_metadata::declaredCharset(body, contentType), charset);
}

// Small pages written in other charsets show their real text.
void TestPageCharset::fixturePages_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("platform");

    QTest::newRow("windows-1256 Arabic, meta charset")
        << "arabic-windows-1256.html" << QByteArray() << QString("مرحبا بكم في المدونة")
        << QString("مقالات عن الطبخ") << QString("example.com");
    QTest::newRow("Shift_JIS, meta http-equiv")
        << "shift-jis.html" << QByteArray() << QString("ようこそ掲示板へ") << QString()
        << QString("日本のサイト");
    // The charset is passed in through the content type here, the way a server would send it.
    QTest::newRow("Latin-1, header")
        << "latin-1.html" << QByteArray("text/html; charset=ISO-8859-1")
        << QString("Café crème à la française") << QString() << QString("example.com");
}

void TestPageCharset::fixturePages() {
    QFETCH(QString, file);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, platform);

    const QByteArray body = fixture(file);
    // Separates a fixture that could not be read from a page that was read and gave nothing.
    QVERIFY2(!body.isEmpty(), qPrintable(file));
    const std::optional<ItemExtraction> extraction =
        link_metadata::parsePage(body, contentType, kUrl);
    // On failure QVERIFY returns from the method, so the optional is not dereferenced below when
    // it is empty.
    QVERIFY(extraction);
    QCOMPARE(extraction->title, title);
    QCOMPARE(extraction->description, description);
    QCOMPARE(extraction->platform, platform);
}

// A charset without a decoder, or bytes that are not in the declared one, lose
// nothing else: unknown reads as UTF-8, bad bytes become replacement characters.
void TestPageCharset::undecodable_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");

    QTest::newRow("unknown charset, UTF-8 bytes")
        << QByteArray("<meta charset=\"x-no-such-charset\"><title>Caf\xc3\xa9</title>")
        << QString("Café");
    // E9 opens a three-byte sequence in UTF-8, but a '<' follows. One replacement character stands
    // for the byte, and the '<' must survive, or the title would have no end.
    QTest::newRow("unknown charset, Latin-1 bytes")
        << QByteArray("<meta charset=\"x-no-such-charset\"><title>Caf\xe9</title>")
        << QString("Caf%1").arg(kReplacement);
    QTest::newRow("declared UTF-8, Latin-1 bytes")
        << QByteArray("<meta charset=\"utf-8\"><title>Caf\xe9</title>")
        << QString("Caf%1").arg(kReplacement);
    // The bytes are valid UTF-8, yet the declaration decides: C3 reads as Ã and A9 as ©.
    QTest::newRow("declared windows-1252, UTF-8 bytes: read as declared")
        << QByteArray("<meta charset=\"windows-1252\"><title>Caf\xc3\xa9</title>")
        << QString("CafÃ©");
    // 82 is the first half of a two-byte character, and the '<' after it cannot be the second
    // half. It must not be swallowed, since it opens the closing title tag.
    QTest::newRow("declared Shift_JIS, a cut-off character")
        << QByteArray("<meta charset=\"Shift_JIS\"><title>ok\x82</title>")
        << QString("ok%1").arg(kReplacement);
}

void TestPageCharset::undecodable() {
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    const std::optional<ItemExtraction> extraction = link_metadata::parsePage(body, {}, kUrl);
    QVERIFY(extraction);
    QCOMPARE(extraction->title, title);
}

// A page with no text gives nothing at all, not even the platform.
void TestPageCharset::blankPages_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("empty") << QByteArray() << QByteArray("text/html");
    QTest::newRow("only a UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF") << QByteArray();
    QTest::newRow("only a UTF-16 byte-order mark") << QByteArray("\xFF\xFE") << QByteArray();
}

void TestPageCharset::blankPages() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    // Expects no extraction at all, which is not the same as an extraction whose fields are empty.
    QCOMPARE(link_metadata::parsePage(body, contentType, kUrl), std::nullopt);
}

// The letters that match s and k from outside ASCII take more than one UTF-8
// byte; malformed bytes must not shift what is found.
void TestPageCharset::utf8BytesMatchDecodedText_data() {
    QTest::addColumn<QByteArray>("body");

    // C5 BF is U+017F, the long s, which equals s when case is ignored. The rows state no expected
    // values; what counts is that bytes and text give the same result.
    QTest::newRow("long s in a value")
        << QByteArray("<meta property=\"og:\xC5\xBFite_name\" content=\"Folded\"><title>t</title>");
    // E2 84 AA is U+212A, the Kelvin sign, which matches k. The literal is split in two because
    // the e of "eywords" is a hexadecimal digit and would be read as part of the last escape.
    QTest::newRow("Kelvin sign in a value") << QByteArray("<meta name=\"\xE2\x84\xAA"
                                                          "eywords\" content=\"a,b\">");
    // C5 is just the first byte of a long s, and a quote follows. A scan that skipped two bytes
    // here would run past the end of the value.
    QTest::newRow("long s cut short") << QByteArray(
        "<meta name=\"de\xC5\" content=\"x\"><meta name=\"description\" content=\"Real\">");
    // FF is never valid in UTF-8, E2 82 is a three-byte character cut short, and F0 9F a four-byte
    // one.
    QTest::newRow("malformed bytes inside values") << QByteArray(
        "<meta property=\"og:title\" content=\"a\xff\xe2\x82\"><title>\xf0\x9f</title>");
    // C2 A0 is the no-break space U+00A0. It does not separate the tag name from its attributes,
    // so the title element is used.
    QTest::newRow("non-ASCII space after <meta is not a space")
        << QByteArray("<meta\xC2\xA0property=\"og:title\" content=\"No\"><title>Yes</title>");
}

void TestPageCharset::utf8BytesMatchDecodedText() {
    QFETCH(QByteArray, body);
    const std::optional<ItemExtraction> fromBytes = link_metadata::parsePage(body, {}, kUrl);
    // Must hold before the optional is dereferenced in the next line.
    QVERIFY(fromBytes);
    QCOMPARE(*fromBytes, link_metadata::parse(QString::fromUtf8(body), kUrl));
}

// Every saved page read as UTF-8, from its bytes and from its decoded text, gives one result.
void TestPageCharset::corpusBytesMatchDecodedText_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("url");
    QFile manifest(BRINKA_CORPUS_DIR "/manifest.tsv");
    QVERIFY2(manifest.open(QIODevice::ReadOnly), qPrintable(manifest.fileName()));
    // A line break at the end of the manifest leaves an empty last line, which has a single field
    // and is skipped below.
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t'); // file, address, where it came from
        if (fields.size() >= 2)
            QTest::newRow(fields[0].constData()) << QString(fields[0]) << QString(fields[1]);
    }
}

void TestPageCharset::corpusBytesMatchDecodedText() {
    QFETCH(QString, file);
    QFETCH(QString, url);
    QFile page(BRINKA_CORPUS_DIR "/pages/" + file);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray body = page.readAll();
    // The header says UTF-8 and so overrides any charset named in a meta tag. Otherwise a page in
    // another charset would be decoded by its own declaration and could not match the text read as
    // UTF-8.
    const std::optional<ItemExtraction> fromBytes =
        link_metadata::parsePage(body, "text/html; charset=utf-8", url);
    QVERIFY(fromBytes);
    QVERIFY(*fromBytes == link_metadata::parse(QString::fromUtf8(body), url));
}

QTEST_GUILESS_MAIN(TestPageCharset)
#include "tst_page_charset.moc"
