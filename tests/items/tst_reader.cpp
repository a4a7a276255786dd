// The reader: the spans of a page turned into StyledText (hostile text
// stays text, only http(s) links become links), text direction, the
// reader's states and blocks over a copy kept in memory, the links it
// hands to the browser, and the remembered look.

#include "core/services/cache/cache_helper.h"
#include "core/theme/colors/app_colors.h"
#include "core/ui/qml_registration.h"
#include "core/ui/ui_kit.h"
#include "items/fake_item_contents.h"
#include "modules/items/logic/reader_look.h"
#include "modules/items/logic/reader_model.h"
#include "modules/items/logic/reader_text.h"
#include "support/settle_task.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace brinka;
using namespace brinka::testing;

namespace {

// A span with no style and no address. Tests switch on bold, italic, code or href on the returned
// value, so each test shows just the property it is about.
ArticleSpan plain(const QString& text) {
    return ArticleSpan{text, false, false, false, {}};
}

// What a rich-text renderer makes of the StyledText: its plain text and
// the links it would follow.
struct Rendered {
    QString text;
    // Distinct addresses in the order they first appear; an empty list means the renderer would
    // follow nothing.
    QStringList links;
};

// Qt's own HTML parser judges the result, so the tests check what a reader would see rather than
// one exact way of escaping. Text escaped once comes back as it was written; text that slipped
// through as markup disappears from the plain text or turns up as a link.
Rendered render(const QString& styled) {
    QTextDocument document;
    document.setHtml(styled);
    Rendered out;
    out.text = document.toPlainText();
    // A link is not an element in QTextDocument but a property of the character format, so every
    // fragment of every block has to be looked at.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            // One link can be split over several fragments when its formatting changes midway; the
            // check keeps it from being listed twice.
            if (!href.isEmpty() && !out.links.contains(href))
                out.links.append(href);
        }
    }
    return out;
}

ArticleBlock paragraph(const QString& text) {
    ArticleBlock block;
    block.kind = ArticleBlock::Kind::Paragraph;
    block.content = {plain(text)};
    return block;
}

// Builds a copy that counts as made: extractedAt is set and, as long as the caller passes blocks,
// there is something to read. The word count is fixed at 460 whatever the blocks hold, so tests
// compare the reading time with articleReadingMinutes(460) and not with the text.
ItemContent ready(const QString& itemId, const QList<ArticleBlock>& blocks,
                  Qt::LayoutDirection direction = Qt::LeftToRight) {
    ItemContent content;
    content.itemId = itemId;
    content.article.title = QStringLiteral("A title");
    content.article.byline = QStringLiteral("Ada");
    content.article.direction = direction;
    content.article.blocks = blocks;
    content.article.wordCount = 460;
    content.article.readingMinutes = articleReadingMinutes(460);
    content.extractedAt = QDateTime::currentDateTimeUtc();
    return content;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs each _data slot with the
// test of the same name. The tests share one preferences file for the whole run, so a look stored
// by one test is still there for those after it.
class TestReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Points the preferences at a temporary file before any test builds a ReaderLook, so the
        // run neither reads nor changes the user's own settings.
        CacheHelper::initAt(m_dir.filePath(QStringLiteral("preferences.json")));
    }

    void hostileTextStaysText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("tags") << QStringLiteral("<b>not bold</b><img src=\"https://x/y.png\">");
        QTest::newRow("closing ours") << QStringLiteral("</a></b></i></font><a href=\"https://evil\">x");
        // Text that already looks escaped must be escaped again: the nine characters "&lt;b&gt;"
        // have to show as those nine characters, not as "<b>".
        QTest::newRow("entities") << QStringLiteral("&lt;b&gt; &amp;amp; &#60;i&#62; &nbsp;");
        QTest::newRow("attribute break-out") << QStringLiteral("\" onclick=\"x' onerror='y");
        QTest::newRow("comment and cdata") << QStringLiteral("<!-- hidden --><![CDATA[ z ]]>");
        QTest::newRow("arabic with markup") << QStringLiteral("مرحبا <script>alert(1)</script> بالعالم");
    }
    // Whatever a page wrote in its text renders as exactly that text, in
    // every style, and makes no link.
    void hostileTextStaysText() {
        QFETCH(QString, text);
        // Style 0 leaves the span plain; 1, 2 and 3 turn on bold, italic and code one at a time,
        // so each kind of wrapping is tried with the same text.
        for (const auto style : {0, 1, 2, 3}) {
            ArticleSpan span = plain(text);
            span.bold = style == 1;
            span.italic = style == 2;
            span.code = style == 3;
            const Rendered shown = render(reader_text::styledText({span}, QColor(0xA3322A)));
            QCOMPARE(shown.text, text);
            QVERIFY2(shown.links.isEmpty(), qPrintable(shown.links.join(' ')));
        }
    }

    // The second column is the address expected in the rendered link; an empty one means the text
    // must show without a link.
    void linksAreHttpOnly_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("linked");
        // The ampersand has to survive the trip through the attribute: the renderer must read back
        // "b=1&c=2", neither cut short nor left in escaped form.
        QTest::newRow("https") << "https://example.com/a?b=1&c=2" << "https://example.com/a?b=1&c=2";
        QTest::newRow("http") << "http://example.com/" << "http://example.com/";
        // An apostrophe is legal in an address but would end an attribute written in single
        // quotes.
        QTest::newRow("apostrophe") << "https://example.com/it's" << "https://example.com/it's";
        // Not a valid address: refused rather than mended into one.
        QTest::newRow("markup in address") << "https://example.com/\"><b>x" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("mailto") << "mailto:a@example.com" << "";
        QTest::newRow("relative") << "/page" << "";
    }
    // A link keeps its text either way; only an http(s) address is linked,
    // and its address cannot close the tag it sits in.
    void linksAreHttpOnly() {
        QFETCH(QString, href);
        QFETCH(QString, linked);
        ArticleSpan span = plain(QStringLiteral("the link"));
        span.href = href;
        const Rendered shown =
            render(reader_text::styledText({plain(QStringLiteral("See ")), span}, Qt::red));
        QCOMPARE(shown.text, QStringLiteral("See the link"));
        // A refused address expects an empty list, not a list holding one empty string.
        QCOMPARE(shown.links, linked.isEmpty() ? QStringList{} : QStringList{linked});
        // The check used for opening links must agree with the rendering, so nothing is shown as a
        // link that could not be opened, nor the reverse.
        QCOMPARE(reader_text::isOpenableLink(href), !linked.isEmpty());
    }

    void direction_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("direction");
        const int ltr = Qt::LeftToRight;
        const int rtl = Qt::RightToLeft;
        // In the rows that contain letters the fallback is the opposite of the expected direction,
        // so simply returning the fallback would fail them.
        QTest::newRow("arabic") << QStringLiteral("مدرسة") << ltr << rtl;
        QTest::newRow("hebrew") << QStringLiteral("שלום") << ltr << rtl;
        QTest::newRow("latin") << QStringLiteral("Hello") << rtl << ltr;
        // Digits and the dash have no direction of their own; the first letter decides, here an
        // Arabic one after "2024 — ".
        QTest::newRow("digits then arabic") << QStringLiteral("2024 — مدرسة") << ltr << rtl;
        QTest::newRow("quote then latin") << QStringLiteral("« Bonjour") << rtl << ltr;
        QTest::newRow("no letters") << QStringLiteral("42 !") << rtl << rtl;
        QTest::newRow("empty") << QString() << ltr << ltr;
    }
    void direction() {
        QFETCH(QString, text);
        QFETCH(int, fallback);
        QFETCH(int, direction);
        QCOMPARE(int(reader_text::direction(text, Qt::LayoutDirection(fallback))), direction);
    }

    // No copy, a copy not made yet, a page without an article, a copy:
    // each shows as its own state, and a copy made while the reader is open
    // shows at once.
    void statesFollowTheCopy() {
        // Declared before the reader, which holds a pointer to it, so it is destroyed after the
        // reader.
        FakeItemContents contents;
        ReaderModel reader(&contents, nullptr);
        reader.setUrl(QStringLiteral("https://www.example.com/post"));
        reader.setItemTitle(QStringLiteral("Saved title"));
        reader.setItemId(QStringLiteral("7"));
        QTRY_COMPARE(reader.status(), ReaderModel::NotMade);
        QCOMPARE(reader.rowCount(), 0);
        QCOMPARE(reader.title(), QStringLiteral("Saved title"));
        QCOMPARE(reader.site(), QStringLiteral("example.com"));

        contents.putMissing(QStringLiteral("7"));
        // The status is NotMade both before and after this change, so it cannot show that the
        // reader looked again. The read count can: one read for setItemId, a second for the
        // changed row.
        QTRY_COMPARE(contents.reads, 2);
        QCOMPARE(reader.status(), ReaderModel::NotMade);

        ItemContent none;
        // An extraction time with no blocks means the page was processed and held no article,
        // which is different from a copy not made yet.
        none.itemId = QStringLiteral("7");
        none.extractedAt = QDateTime::currentDateTimeUtc();
        contents.put(none);
        QTRY_COMPARE(reader.status(), ReaderModel::NoArticle);

        // Another item's copy is not this reader's.
        contents.put(ready(QStringLiteral("8"), {paragraph(QStringLiteral("other"))}));
        QCOMPARE(reader.status(), ReaderModel::NoArticle);

        contents.put(ready(QStringLiteral("7"), {paragraph(QStringLiteral("One")),
                                                 paragraph(QStringLiteral("Two"))}));
        QTRY_COMPARE(reader.status(), ReaderModel::Ready);
        QCOMPARE(reader.rowCount(), 2);
        // The copy's own title now replaces the saved one.
        QCOMPARE(reader.title(), QStringLiteral("A title"));
        QCOMPARE(reader.byline(), QStringLiteral("Ada"));
        QCOMPARE(reader.readingMinutes(), articleReadingMinutes(460));

        // Forgetting the copy takes an open reader back to NotMade, and its rows must go too.
        settle(contents.forgetCopy(QStringLiteral("7")));
        QTRY_COMPARE(reader.status(), ReaderModel::NotMade);
        QCOMPARE(reader.rowCount(), 0);
    }

    // Each block reads in its own direction; one without letters takes the
    // article's; code always runs left to right. List entries are numbered
    // per level.
    void blocksCarryTheirDirection() {
        FakeItemContents contents;
        ArticleBlock list;
        list.kind = ArticleBlock::Kind::List;
        list.ordered = true;
        // Each entry is its nesting level followed by its text: two outer entries with two nested
        // ones between them.
        list.items = {{0, {plain(QStringLiteral("أول"))}},
                      {1, {plain(QStringLiteral("nested"))}},
                      {1, {plain(QStringLiteral("nested two"))}},
                      {0, {plain(QStringLiteral("ثان"))}}};
        ArticleBlock code;
        code.kind = ArticleBlock::Kind::Code;
        // The Arabic comment inside the code must not turn the block right to left.
        code.text = QStringLiteral("x = 1 # تعليق");
        ArticleBlock figure;
        figure.kind = ArticleBlock::Kind::Figure;
        figure.src = QStringLiteral("javascript:alert(1)");
        contents.put(ready(QStringLiteral("1"),
                           {paragraph(QStringLiteral("مقال عربي")), paragraph(QStringLiteral("English")),
                            paragraph(QStringLiteral("2024")), list, code, figure},
                           Qt::RightToLeft));
        ReaderModel reader(&contents, nullptr);
        reader.setItemId(QStringLiteral("1"));
        QTRY_COMPARE(reader.status(), ReaderModel::Ready);
        QVERIFY(reader.rtl());
        const auto rtl = [&](int row) {
            return reader.data(reader.index(row), ReaderModel::RtlRole).toBool();
        };
        // Row 2 is "2024", which has no letters and so takes the article's right-to-left
        // direction; row 1 is English and row 4 is code, so both stay left to right.
        QCOMPARE(QList<bool>({rtl(0), rtl(1), rtl(2), rtl(3), rtl(4)}),
                 QList<bool>({true, false, true, true, false}));

        const QVariantList entries =
            reader.data(reader.index(3), ReaderModel::EntriesRole).toList();
        QStringList markers;
        for (const QVariant& entry : entries)
            markers.append(entry.toMap().value(QStringLiteral("marker")).toString());
        // The nested level counts from 1 by itself, and the outer level carries on afterwards: 1,
        // then nested 1 and 2, then 2.
        QCOMPARE(markers, QStringList({"1.", "1.", "2.", "2."}));
        // An entry has its own direction too: the English one reads left to right inside a
        // right-to-left list.
        QCOMPARE(entries.at(1).toMap().value(QStringLiteral("rtl")).toBool(), false);
        // An image that is not http(s) is never handed to the view.
        QCOMPARE(reader.data(reader.index(5), ReaderModel::SrcRole).toString(), QString());
    }

    // Only http(s) addresses reach the browser, the page's own included.
    void opensOnlyWebLinks() {
        QStringList opened;
        // Takes the place of the browser: it records each address and reports success, so a false
        // result below comes from the reader's own refusal.
        uiServices().kit->setUrlOpener([&](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
        FakeItemContents contents;
        ReaderModel reader(&contents, nullptr);
        QVERIFY(reader.openLink(QStringLiteral("https://example.com/a")));
        for (const QString& refused : {QStringLiteral("javascript:alert(1)"),
                                       QStringLiteral("mailto:a@example.com"),
                                       QStringLiteral("file:///etc/passwd"), QString()})
            QVERIFY2(!reader.openLink(refused), qPrintable(refused));
        reader.setUrl(QStringLiteral("data:text/html,x"));
        QVERIFY(!reader.openOriginal());
        reader.setUrl(QStringLiteral("http://example.org/page"));
        QVERIFY(reader.openOriginal());
        // The exact list also proves that the refused addresses never reached the opener.
        QCOMPARE(opened, QStringList({"https://example.com/a", "http://example.org/page"}));
    }

    // The choices outlive the reader; stored values out of range fall back.
    void lookIsRemembered() {
        {
            ReaderLook look;
            // Holds only while no text size has been stored yet, so a test that stores one must
            // not run before this.
            QCOMPARE(look.textSize(), ReaderLook::kDefaultTextSize);
            look.setSerif(false);
            look.grow();
            look.setLineWidth(2);
            look.setSepia(true);
        }
        // The first look is gone by now, so these values can only come from the preferences.
        ReaderLook again;
        QCOMPARE(again.serif(), false);
        QCOMPARE(again.textSize(), ReaderLook::kDefaultTextSize + ReaderLook::kTextSizeStep);
        QCOMPARE(again.lineWidth(), 2);
        QVERIFY(again.sepia());
        again.setDark(true);
        QCOMPARE(again.pageColor(), ReaderLook().pageColor()); // sepia whatever the theme
        again.setSepia(false);
        // Lightness runs from 0 to 255, so below 60 is a clearly dark page: with sepia off, the
        // dark setting takes effect.
        QVERIFY(again.pageColor().lightness() < 60);

        // More steps than the range allows; growing must stop at the maximum instead of passing
        // it.
        for (int i = 0; i < 20; ++i)
            again.grow();
        QCOMPARE(again.textSize(), ReaderLook::kMaxTextSize);
        QVERIFY(!again.canGrow());

        // Written straight to the preferences, past the setters, so the limits have to be applied
        // when the look is loaded: 999 becomes the largest text size and a line width of -3
        // becomes 1.
        CacheHelper::saveData(QStringLiteral("reader_text_size"), 999);
        CacheHelper::saveData(QStringLiteral("reader_line_width"), -3);
        ReaderLook clamped;
        QCOMPARE(clamped.textSize(), ReaderLook::kMaxTextSize);
        QCOMPARE(clamped.lineWidth(), 1);
    }

    // Each page reads well: body text at 7:1 or more, links, code and the
    // muted lines at 4.5:1 or more.
    void pagesAreReadable() {
        ReaderLook look;
        // All four combinations are tried, as sepia overrides dark for the page colour and the
        // text colours must suit whichever page results.
        for (const bool sepia : {false, true}) {
            for (const bool dark : {false, true}) {
                look.setSepia(sepia);
                look.setDark(dark);
                const QColor page = look.pageColor();
                const QString which = QStringLiteral("sepia %1, dark %2").arg(sepia).arg(dark);
                QVERIFY2(contrastRatio(look.textColor(), page) >= 7.0, qPrintable(which));
                for (const QColor& colour : {look.linkColor(), look.codeColor(), look.mutedColor()})
                    QVERIFY2(contrastRatio(colour, page) >= 4.5, qPrintable(which + colour.name()));
                // Code is drawn on a background of its own, so it needs enough contrast there as
                // well as on the page.
                QVERIFY2(contrastRatio(look.codeColor(), look.codeBackground()) >= 4.5,
                         qPrintable(which));
            }
        }
    }

private:
    // Deletes the directory and the preferences file in it when the test object is destroyed,
    // after the last test.
    QTemporaryDir m_dir;
};

// Unlike the guiless variant, this creates a GUI application, which QTextDocument needs for its
// fonts and layout.
QTEST_MAIN(TestReader)
#include "tst_reader.moc"
