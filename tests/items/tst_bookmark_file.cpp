// Bookmark files as browsers and services write them, Brinka's own export,
// and the address form that finds the same link twice.

#include "modules/transfer/data/bookmark_file.h"
#include "support/test_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTest>

using namespace brinka;

namespace {

// The name is relative to the bookmarks folder of the test data, so a test only passes the bare
// file name, such as "firefox.html".
QByteArray fixture(const QString& name) {
    return testing::testData(QStringLiteral("bookmarks/") + name);
}

// "Folder/Sub: title <url>" per link, depth first, to compare whole trees.
QStringList outline(const BookmarkFolder& folder, const QString& path = {}) {
    // Links of a folder are listed before its subfolders, so the outline shows the order within
    // each group but not how links and folders were interleaved. Links in the root have an empty
    // path and start with ": ".
    QStringList lines;
    for (const auto& link : folder.links)
        lines.append(path + QStringLiteral(": ") + link.title + QStringLiteral(" <") + link.url +
                     QLatin1Char('>'));
    for (const auto& child : folder.folders) {
        // A top-level folder takes its bare name as path, without a leading slash; "Work" inside
        // "Bookmarks bar" becomes "Bookmarks bar/Work".
        const QString childPath =
            path.isEmpty() ? child.name : path + QLatin1Char('/') + child.name;
        // A folder gets a line of its own ending in a slash, because one without links or
        // subfolders, like "Bookmarks Toolbar/Empty/", would otherwise leave no trace in the
        // comparison.
        lines.append(childPath + QLatin1Char('/'));
        lines.append(outline(child, childPath));
    }
    return lines;
}

QDateTime utc(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data runs first and fills the table
// for its namesake, which is then called once per row; QFETCH finds a column by its name and type,
// so both must agree with addColumn.
class TestBookmarkFile : public QObject {
    Q_OBJECT

private slots:
    void readsEachBrowsersFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("tree");
        // Entries of the file that did not become links. They are absent from the tree, so the
        // count is the only sign of them.
        QTest::addColumn<int>("skipped");
        QTest::newRow("firefox") << "firefox.html"
                                 << QStringList{
                                        ": News <https://news.example.org/>",
                                        "Bookmarks Toolbar/",
                                        "Bookmarks Toolbar: Firefox & friends "
                                        "<https://www.mozilla.org/en-US/firefox/>",
                                        "Bookmarks Toolbar/Reading/",
                                        "Bookmarks Toolbar/Reading: Café été 😀 "
                                        "<https://example.com/article?id=1>",
                                        "Bookmarks Toolbar/Empty/",
                                    }
                                 << 2;
        // A folder name repeated one level down stays two folders.
        QTest::newRow("chrome") << "chrome.html"
                                << QStringList{
                                       "Bookmarks bar/",
                                       "Bookmarks bar: GitHub <https://github.com/>",
                                       "Bookmarks bar/Work/",
                                       "Bookmarks bar/Work: Docs A <https://docs.example.com/a>",
                                       "Bookmarks bar/Work/Work/",
                                       "Bookmarks bar/Work/Work: Docs B <https://docs.example.com/b>",
                                       "Other bookmarks/",
                                   }
                                << 2;
        QTest::newRow("a service's flat list")
            << "service.html"
            << QStringList{": One <https://example.com/one>", ": Two <https://example.com/two>",
                           ": Three \"quoted\" <https://example.com/three>"}
            << 0;
        QTest::newRow("declared windows-1252")
            << "windows-1252.html"
            << QStringList{"Café/", "Café: Crème brûlée <https://example.com/cafe>"} << 0;
        // Undecodable bytes become U+FFFD in the title, and the link stays: nothing is counted as
        // skipped here.
        QTest::newRow("bytes that are not UTF-8")
            << "invalid-utf8.html"
            << QStringList{QStringLiteral(": Bad \uFFFD\uFFFD bytes <https://example.com/bad>")}
            << 0;
    }

    void readsEachBrowsersFile() {
        QFETCH(QString, file);
        QFETCH(QStringList, tree);
        QFETCH(int, skipped);
        // This goes through parse, the entry that also accepts the JSON export, so these rows also
        // check that each file is recognised as HTML.
        const BookmarkFile parsed = bookmark_file::parse(fixture(file));
        // The tree is compared before the count since a failed QCOMPARE leaves the test at once,
        // and a difference in the tree says more than a wrong number.
        QCOMPARE(outline(parsed.root), tree);
        QCOMPARE(parsed.skipped, skipped);
    }

    // Checks the fields that the outline does not show: description, tags and dates.
    void keepsTheLinksDetails() {
        const auto root = bookmark_file::parse(fixture(QStringLiteral("firefox.html"))).root;
        // This reference points into root, which is a value of its own and outlives the parse
        // result it was taken from.
        const BookmarkLink& firefox = root.folders.at(0).links.at(0);
        QCOMPARE(firefox.description, QStringLiteral("The browser <made> by Mozilla"));
        QCOMPARE(firefox.tags, (QStringList{"browser", "mozilla"}));
        QCOMPARE(firefox.addedAt, utc(1700000001));
        QCOMPARE(firefox.modifiedAt, utc(1700000002));

        const auto service = bookmark_file::parse(fixture(QStringLiteral("service.html"))).root;
        // A tag may contain a space: "read later" stays one tag beside "tech".
        QCOMPARE(service.links.at(0).tags, (QStringList{"read later", "tech"}));
        QCOMPARE(service.links.at(0).addedAt, utc(1600000000));
        // A link without tags must give an empty list, not a list holding one empty string.
        QVERIFY(service.links.at(1).tags.isEmpty());
    }

    // The unit is told from the size of the number: 1690000003 is multiplied by 1000,
    // 1690000003123 is taken as it is, and 1690000003123456 is divided by 1000, which drops the
    // last 456. Zero and text give no date, written as -1 in the table.
    void datesInThreeUnits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("msecs");
        QTest::newRow("seconds") << "1690000003" << qint64(1690000003000);
        QTest::newRow("milliseconds") << "1690000003123" << qint64(1690000003123);
        QTest::newRow("microseconds") << "1690000003123456" << qint64(1690000003123);
        QTest::newRow("zero") << "0" << qint64(-1);
        QTest::newRow("text") << "yesterday" << qint64(-1);
        // No unit reads it without overflow: taken as microseconds.
        QTest::newRow("past every unit") << "33800000080000000" << qint64(33800000080000);
    }

    void datesInThreeUnits() {
        QFETCH(QString, text);
        QFETCH(qint64, msecs);
        const auto date = bookmark_file::dateFromAttribute(text);
        // A missing date is turned into -1 so that both cases fit one qint64 column. A row that
        // expects a real date must therefore not use -1.
        QCOMPARE(date ? date->toMSecsSinceEpoch() : -1, msecs);
    }

    void deepAndLongFilesAreRead() {
        // 100 folders deep: 64 levels are kept, the rest read into the 64th.
        QByteArray deep = "<DL><p>\n";
        // Each round opens folder L0, L1 and so on inside the previous one and adds one link,
        // leaving the folder open for the next round.
        for (int i = 0; i < 100; ++i)
            deep += "<DT><H3>L" + QByteArray::number(i) + "</H3>\n<DL><p>\n<DT><A HREF=\"" +
                    "https://example.com/" + QByteArray::number(i) + "\">" + QByteArray::number(i) +
                    "</A>\n";
        // One closing tag for each of the 100 folders and one for the outermost list.
        for (int i = 0; i < 101; ++i)
            deep += "</DL><p>\n";
        // The JSON tree is built from the inside out, because inserting a QJsonObject stores its
        // present value: a child must be complete before its parent takes it. L99 comes first,
        // then L98 down to L0 wrap around it.
        QJsonObject json{{"name", "L99"},
                         {"links", QJsonArray{QJsonObject{{"url", "https://example.com/99"}}}}};
        for (int i = 98; i >= 0; --i)
            json = QJsonObject{{"name", "L" + QString::number(i)},
                               {"folders", QJsonArray{json}},
                               {"links", QJsonArray{QJsonObject{{"url", "https://example.com/" +
                                                                            QString::number(i)}}}}};
        // The root is an unnamed object around L0, so the nesting matches that of the HTML and
        // both files can share the same expectations.
        const QByteArray deepJson =
            QJsonDocument(QJsonObject{{"format", "brinka-bookmarks"},
                                      {"root", QJsonObject{{"folders", QJsonArray{json}}}}})
                .toJson();
        for (const QByteArray& file : {deep, deepJson}) {
            const BookmarkFile parsed = bookmark_file::parse(file);
            // The root itself is not counted: L0 to L63 make 64 folders, and L64 to L99 are the 36
            // flattened ones. All 100 links must survive, since flattening drops folders but not
            // their contents.
            QCOMPARE(parsed.root.folderCount(), 64);
            QCOMPARE(parsed.flattened, 36);
            QCOMPARE(parsed.root.linkCount(), 100);
            // Each kept level has a single subfolder, so following the first one leads to the
            // deepest.
            const BookmarkFolder* folder = &parsed.root;
            while (!folder->folders.isEmpty())
                folder = &folder->folders.first();
            QCOMPARE(folder->name, QStringLiteral("L63"));
            // L63 holds its own link and the 36 from L64 to L99, which makes 37.
            QCOMPARE(folder->links.size(), 37);
        }

        // One line of 10 MB: 100,000 links with no line break between them.
        QByteArray line;
        for (int i = 0; i < 100000; ++i)
            line += "<DT><A HREF=\"https://example.com/" + QByteArray::number(i) +
                    "\" ADD_DATE=\"1700000000\">Link number " + QByteArray::number(i) +
                    " with a longer title to fill the line</A>";
        // Guards the test data itself. Each link takes 110 bytes besides its two numbers, so
        // 100,000 of them pass 11 million bytes; a shorter template could fall below the intended
        // size unnoticed.
        QVERIFY(line.size() > 10'000'000);
        QCOMPARE(bookmark_file::parseHtml("<DL><p>" + line + "</DL>").root.linkCount(), 100000);
    }

    void brokenMarkupLosesNoLink() {
        // Lower-case tags, an unquoted address, a heading and a link that are never closed, and at
        // the end an address whose quote is still open when the input stops. That last one has no
        // address to keep, so two links remain. Only their number is checked, not the folder they
        // land in.
        const QByteArray broken = "<dl><dt><h3>Open folder<dl><dt><a href=https://example.com/a>A"
                                  "<dt><A HREF=\"https://example.com/b\">B</a><dt><a href=\"";
        const auto root = bookmark_file::parseHtml(broken).root;
        QCOMPARE(root.linkCount(), 2);
    }

    void writtenFilesReadBackTheSame() {
        BookmarkFile original = bookmark_file::parse(fixture(QStringLiteral("firefox.html")));
        // HTML keeps the tree, titles, descriptions, tags and dates.
        QCOMPARE(bookmark_file::parseHtml(bookmark_file::writeHtml(original.root)).root,
                 original.root);
        // Brinka's own export keeps every field besides.
        BookmarkFolder rich = original.root;
        // These fields are outside what the HTML comparison above covers. Each is given a value
        // here so that a writer or reader that loses one makes the trees differ; a new field of
        // the export belongs here too.
        rich.folders[0].icon = QStringLiteral("📚");
        rich.folders[0].pinned = true;
        BookmarkLink& link = rich.folders[0].links[0];
        link.color = QStringLiteral("#FF6B6B");
        link.pinned = true;
        link.relatedLinks = QStringList{QStringLiteral("https://example.org/more")};
        link.platform = QStringLiteral("mozilla.org");
        link.contentType = QStringLiteral("article");
        // The text goes through parse rather than parseJson, so the export must also be recognised
        // as JSON by its content.
        QCOMPARE(bookmark_file::parse(bookmark_file::writeJson(rich)).root, rich);
        // Well-formed JSON with another format name must throw, so a caller can tell a foreign
        // file from an export without bookmarks.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 bookmark_file::parse("{\"format\": \"something else\"}"));
    }

    // Our export carries a link's readable copy; what reads back is the
    // copy, and a copy that does not read leaves its link as it is.
    void readableCopiesTravelWithTheirLinks_data() {
        QTest::addColumn<QByteArray>("copy"); // the "readable_copy" value, JSON
        // False means the link is read without a copy; the text column then goes unused, as the
        // test returns before looking at it.
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("text");
        QTest::newRow("an article")
            << QByteArray(R"({"text":"One two.","blocks":[{"type":"paragraph","content":[{"text":"One two."}]}],)"
                          R"("direction":"rtl","extracted_at":"2026-01-02T03:04:05Z","extractor_version":1})")
            << true << QStringLiteral("One two.");
        // A copy without text is still a copy: the extraction time is enough to keep it, and its
        // text reads as empty. The next row has text but no time and is dropped.
        QTest::newRow("a page without one")
            << QByteArray(R"({"blocks":[],"extracted_at":"2026-01-02T03:04:05Z"})") << true << QString();
        QTest::newRow("no extraction time") << QByteArray(R"({"text":"x","blocks":[]})") << false
                                            << QString();
        QTest::newRow("not an object") << QByteArray(R"("text")") << false << QString();
    }

    void readableCopiesTravelWithTheirLinks() {
        QFETCH(QByteArray, copy);
        QFETCH(bool, kept);
        QFETCH(QString, text);
        // The column is pasted in as raw JSON, without quotes around it, which is how a row can
        // put something other than an object in this place.
        const QByteArray file = R"({"format":"brinka-bookmarks","version":1,"root":{"links":[)"
                                R"({"url":"https://example.com/a","title":"A","readable_copy":)" +
                                copy + "}]}}";
        const BookmarkFile read = bookmark_file::parseJson(file);
        QCOMPARE(read.root.links.size(), 1);
        const BookmarkLink& link = read.root.links.first();
        // Checked before the copy, so that it holds for the rejected rows too: a bad copy must not
        // cost the link its other fields.
        QCOMPARE(link.title, QStringLiteral("A"));
        QCOMPARE(link.copy.has_value(), kept);
        // The lines below dereference the copy, which is undefined when the optional is empty.
        if (!kept)
            return;
        QCOMPARE(link.copy->article.text, text);
        QVERIFY(link.copy->itemId.isEmpty());
        // Written again, it reads back the same, without the item's id.
        BookmarkFolder root = read.root;
        const QByteArray written = bookmark_file::writeJson(root);
        // A key missing anywhere on this path ends in an empty object, which contains no item_id
        // either. This check alone would thus pass if no copy had been written; the comparison
        // after it has to show that one was.
        QVERIFY(!QJsonDocument::fromJson(written)
                     .object()[QStringLiteral("root")][QStringLiteral("links")][0]
                     [QStringLiteral("readable_copy")]
                     .toObject()
                     .contains(QStringLiteral("item_id")));
        QCOMPARE(bookmark_file::parseJson(written).root, root);
    }

    // Each file holds one hostile link between two good ones: the good ones
    // are read as they are, the other is left out or changed, and counted.
    void hostileLinks_data() {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("url");   // empty: left out
        QTest::addColumn<QString>("title"); // as kept
        // Names the one counter that must be 1. Empty means that all four stay at 0, so the link
        // was read without being counted as changed.
        QTest::addColumn<QString>("counted");
        const auto a = [](QByteArray href, QByteArray title = "T") {
            return "<DT><A HREF=\"" + href + "\">" + title + "</A>";
        };
        // Character references are decoded before the scheme is judged: "&#106;avascript" is
        // "javascript" by then. Besides other schemes, addresses without a scheme or without a
        // host are left out. The address serves as row name, so each must be different.
        for (const char* href :
             {"java&#x09;script:alert(1)", "java&#9;script:alert(1)", "JaVaScRiPt:alert(1)",
              " vbscript:msgbox(1)", "&#106;avascript:alert(1)", "java&#x0A;script:x",
              "data:text/html,<b>x</b>", "file:///etc/passwd", "place:sort=8", "about:blank",
              "chrome://settings", "ftp://example.com/f", "//example.com/no-scheme",
              "https:///no-host", "ht&#0;tps://example.com/nul"})
            QTest::newRow(href) << a(href) << ""
                                << ""
                                << "skipped";
        // A tab inside an address is removed without being counted, whereas the NUL inside "https"
        // in the list above costs the link.
        QTest::newRow("tab inside https")
            << a("htt&#x09;ps://example.com/tab") << "https://example.com/tab"
            << "T"
            << "";
        QTest::newRow("spaces around")
            << a(" &#x0A; https://example.com/spaced  ") << "https://example.com/spaced"
            << "T"
            << "";
        // The scheme is recognised in either case, but the address is kept as written; lowering it
        // is left to normalizedUrl.
        QTest::newRow("upper-case scheme")
            << a("HTTPS://example.com/up") << "HTTPS://example.com/up"
            << "T"
            << "";
        // The literal is split after \x01 because a hex escape takes every hex digit that follows,
        // and the C would become part of it. The NUL reference turns into U+FFFD, the two control
        // characters vanish, and the link still counts once.
        QTest::newRow("NUL and controls in the title")
            << a("https://example.com/nul", "A&#0;B\x01"
                                            "C\x7F D")
            << "https://example.com/nul" << QString::fromUtf8("A\uFFFDBC D") << "cleaned";
        // The 20 characters before the filling put this address over the limit. It is left out
        // whole, since a shortened address would lead somewhere else.
        QTest::newRow("address too long")
            << a("https://example.com/" + QByteArray(bookmark_file::kMaxUrlLength, 'x')) << ""
            << ""
            << "tooLarge";
        QByteArray words;
        while (words.size() < 2 * 1024 * 1024)
            words += "word ";
        // 200 words fill the first 999 characters: the cut falls on the space after them.
        const QString cut = QStringLiteral("word ").repeated(200).trimmed() + QChar(0x2026);
        QTest::newRow("2 MB title") << a("https://example.com/long", words)
                                    << "https://example.com/long" << cut << "shortened";
        const QByteArray longest =
            "https://example.com/" + QByteArray(bookmark_file::kMaxUrlLength - 20, 'x');
        // The description is three times its limit. Its text is not compared here, only that the
        // link is kept and counted as shortened.
        QTest::newRow("the longest address and a long description")
            << a(longest) + "<DD>" + QByteArray(3 * bookmark_file::kMaxDescriptionLength, 'd')
            << QString(longest) << "T"
            << "shortened";
        // Builds an attribute of about 259,000 bytes. The link is left out as a whole instead of
        // keeping some of its tags.
        QByteArray tags;
        for (int i = 0; i < 30000; ++i)
            tags += "tag" + QByteArray::number(i) + ',';
        QTest::newRow("30,000 tags")
            << "<DT><A HREF=\"https://example.com/tags\" TAGS=\"" + tags + "\">T</A>"
            << ""
            << ""
            << "tooLarge";
    }

    void hostileLinks() {
        QFETCH(QByteArray, link);
        QFETCH(QString, url);
        QFETCH(QString, title);
        QFETCH(QString, counted);
        // The good link after the tested one shows that the parser finds its place again, for
        // example after a description that has no closing tag.
        const QByteArray file = "<DL><p><DT><A HREF=\"https://example.com/a\">A</A>\n" + link +
                                "\n<DT><A HREF=\"https://example.com/b\">B</A></DL>";
        const BookmarkFile parsed = bookmark_file::parseHtml(file);
        QStringList expected{": A <https://example.com/a>"};
        if (!url.isEmpty())
            expected.append(": " + title + " <" + url + '>');
        expected.append(": B <https://example.com/b>");
        QCOMPARE(outline(parsed.root), expected);
        const QMap<QString, int> counts{{"skipped", parsed.skipped},
                                        {"tooLarge", parsed.tooLarge},
                                        {"shortened", parsed.shortened},
                                        {"cleaned", parsed.cleaned}};
        // Looks at all four counters, so a link counted under two headings fails as well as one
        // counted under the wrong one.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QCOMPARE(it.value(), it.key() == counted ? 1 : 0);
    }

    void jsonTextsKeepTheirLimits() {
        const QByteArray file =
            R"({"format": "brinka-bookmarks", "root": {"links": [{"url": "https://example.com/j",
                "title": "Nul\u0000 here", "description": "line one\r\nline two\u0007\t)" +
            QByteArray(bookmark_file::kMaxDescriptionLength, 'd') + "\"}]}}";
        const BookmarkFile parsed = bookmark_file::parse(file);
        const BookmarkLink& read = parsed.root.links.at(0);
        // Here the NUL simply disappears, unlike the reference &#0; in HTML, which leaves U+FFFD.
        QCOMPARE(read.title, QStringLiteral("Nul here"));
        // The limit includes the ellipsis: the text before it is one character shorter than
        // kMaxDescriptionLength.
        QCOMPARE(read.description->size(), bookmark_file::kMaxDescriptionLength);
        // The line break \r\n becomes a single \n and the bell character is dropped, while the tab
        // stays.
        QVERIFY(read.description->startsWith("line one\nline two\tddd"));
        QVERIFY(read.description->endsWith(QChar(0x2026)));
        // One link counts once, though both its title and its description held control characters.
        QCOMPARE(parsed.cleaned, 1);
        QCOMPARE(parsed.shortened, 1);
    }

    void normalizedAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("normalized");
        // Only scheme and host ignore case; the path keeps its capital, as a server may tell the
        // two spellings apart.
        QTest::newRow("case of scheme and host") << "HTTPS://Example.COM/Path"
                                                 << "https://example.com/Path";
        QTest::newRow("default port") << "https://example.com:443/a"
                                      << "https://example.com/a";
        QTest::newRow("other port kept") << "http://example.com:8080/a"
                                         << "http://example.com:8080/a";
        QTest::newRow("trailing slash") << "https://example.com/a/"
                                        << "https://example.com/a";
        // The slash goes even when it is the whole path, so an address with and without it compare
        // equal.
        QTest::newRow("bare host") << "https://example.com/"
                                   << "https://example.com";
        QTest::newRow("fragment") << "https://example.com/a#part"
                                  << "https://example.com/a";
        // The remaining parameters keep their order, id before b: they are not sorted, so the same
        // parameters in another order give a different address.
        QTest::newRow("tracking parameters")
            << "https://example.com/a?utm_source=x&id=7&fbclid=y&b=2&gclid=z&mc_cid=1&mc_eid=2"
            << "https://example.com/a?id=7&b=2";
        // When no parameter is left, the question mark goes too; otherwise the result would differ
        // from the plain address.
        QTest::newRow("only tracking") << "https://example.com/a?utm_medium=m"
                                       << "https://example.com/a";
    }

    void normalizedAddresses() {
        QFETCH(QString, url);
        QFETCH(QString, normalized);
        QCOMPARE(normalizedUrl(url), normalized);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the code moc generates for the Q_OBJECT class, which is needed because the class is declared in
// a source file and not in a header.
QTEST_GUILESS_MAIN(TestBookmarkFile)
#include "tst_bookmark_file.moc"
