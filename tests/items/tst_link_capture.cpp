// brinka:// links that save or show an item: what each asks for, the
// addresses refused, links that come before the library shows waiting for
// it, and what a paste or a drop on the library offers.

#include "modules/items/logic/link_capture.h"

#include <QSignalSpy>
#include <QTest>

using namespace brinka;

using Kind = CaptureLink::Kind;

// Checks links in two stages: first CaptureLink::parse on its own, row by row, then the one
// LinkCapture instance that take(), offerAddress() and offerDrop() feed. Signal spies record what
// that instance emits, and each slot makes its own, so counts start at zero there. The instance
// itself outlives a slot: whatever it holds, or whether it counts the library as showing, carries
// over to the next. Calls to libraryShown() and libraryHidden() must therefore balance before a
// slot ends.
class TestLinkCapture : public QObject {
    Q_OBJECT

private slots:
    void eachLinkAsksForItsOwn_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<CaptureLink>("expected");
        // Builds an expected Add link. A refused address is still of kind Add, with errorKey set
        // and url left empty, so the rows below pass "" for it.
        const auto add = [](QString url, QString title, std::optional<qint64> collection,
                            QString error = {}) {
            CaptureLink link;
            link.kind = Kind::Add;
            link.url = std::move(url);
            link.title = std::move(title);
            link.collectionId = collection;
            link.errorKey = std::move(error);
            return link;
        };
        // Leaves url, title, collection and error at their defaults, so the comparison also proves
        // that parse fills in none of them for these kinds.
        const auto item = [](Kind kind, QString id) {
            CaptureLink link;
            link.kind = kind;
            link.itemId = std::move(id);
            return link;
        };
        const QString refused = QStringLiteral("capture_refused_address");
        // The query is split before its values are decoded: the %26 becomes an & inside the
        // address, and c=2 stays part of it instead of turning into a parameter of the brinka
        // link.
        QTest::newRow("address and title")
            << "brinka://add?url=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1%26c%3D2&title=A%20page"
            << add("https://example.com/a?b=1&c=2", "A page", std::nullopt);
        QTest::newRow("with a collection")
            << "brinka://add?url=http%3A%2F%2Fexample.com%2F&collection=42"
            << add("http://example.com/", "", 42);
        // A bad collection costs only itself: -3 gives nullopt, while the address is kept and no
        // error is set.
        QTest::newRow("a collection that is no id is left out")
            << "brinka://add?url=http%3A%2F%2Fexample.com%2F&collection=-3"
            << add("http://example.com/", "", std::nullopt);
        // The title survives a refusal; only the address is dropped.
        QTest::newRow("javascript: refused") << "brinka://add?url=javascript%3Aalert(1)&title=x"
                                             << add("", "x", std::nullopt, refused);
        QTest::newRow("file: refused") << "brinka://add?url=file%3A%2F%2F%2Fetc%2Fpasswd"
                                       << add("", "", std::nullopt, refused);
        QTest::newRow("no address")
            << "brinka://add?title=x" << add("", "x", std::nullopt, refused);
        QTest::newRow("no host") << "brinka://add?url=https%3A%2F%2F"
                                 << add("", "", std::nullopt, refused);
        QTest::newRow("saved") << "brinka://saved?item=17" << item(Kind::Saved, "17");
        QTest::newRow("open") << "brinka://open?item=a4bcd0d6-62b4"
                              << item(Kind::Open, "a4bcd0d6-62b4");
        // An id that fails the check yields the default CaptureLink, the same result as a link
        // that is not for capture at all, and no errorKey.
        QTest::newRow("open without a proper id") << "brinka://open?item=../x" << CaptureLink{};
        QTest::newRow("a page of the app") << "brinka://collection_details/42" << CaptureLink{};
        QTest::newRow("another scheme") << "https://example.com/add?url=x" << CaptureLink{};
    }

    void eachLinkAsksForItsOwn() {
        QFETCH(QString, location);
        QFETCH(CaptureLink, expected);
        const CaptureLink link = CaptureLink::parse(location);
        // Compared field by field, so a failure points at the field that differs.
        QCOMPARE(int(link.kind), int(expected.kind));
        QCOMPARE(link.url, expected.url);
        QCOMPARE(link.title, expected.title);
        QCOMPARE(link.collectionId, expected.collectionId);
        QCOMPARE(link.itemId, expected.itemId);
        QCOMPARE(link.errorKey, expected.errorKey);
    }

    // Before the library shows (sign-in, the first launch's start) a link
    // waits for it; a refusal is said at once; other links pass through.
    void linksWaitForTheLibrary() {
        auto& capture = LinkCapture::instance();
        QSignalSpy quickAdd(&capture, &LinkCapture::quickAddRequested);
        QSignalSpy refused(&capture, &LinkCapture::refused);
        QSignalSpy opened(&capture, &LinkCapture::itemRequested);

        bool raise = false;
        QVERIFY(capture.take(
            QStringLiteral("brinka://add?url=https%3A%2F%2Fexample.com%2F&title=T"), &raise));
        QVERIFY(raise);
        QVERIFY(capture.take(QStringLiteral("brinka://open?item=5")));
        QVERIFY(capture.take(QStringLiteral("brinka://add?url=javascript%3Avoid(0)")));
        // False tells the caller that the link was not taken and is still its own to handle.
        QVERIFY(!capture.take(QStringLiteral("/collection_details/3")));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), QStringLiteral("capture_refused_address"));
        QCOMPARE(quickAdd.size(), 0);
        QCOMPARE(opened.size(), 0);

        capture.libraryShown();
        // Waits with the event loop running, so the test holds whether the kept links are sent
        // inside libraryShown() or shortly after it.
        QTRY_COMPARE(quickAdd.size(), 1);
        QCOMPARE(quickAdd.first().at(0).toString(), QStringLiteral("https://example.com/"));
        QCOMPARE(quickAdd.first().at(1).toString(), QStringLiteral("T"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("5"));
        // Taken once: showing the library again repeats nothing.
        capture.libraryHidden();
        capture.libraryShown();
        QCOMPARE(quickAdd.size(), 1);
        QCOMPARE(refused.size(), 1);
        // While a second page shows, the first leaving does not make links wait.
        capture.libraryShown();
        // Two pages show by now, and this takes away one. The link to item 6 is therefore passed
        // on at once, bringing the count to 2; after the second libraryHidden() the link to item 7
        // has to wait.
        capture.libraryHidden();
        QVERIFY(capture.take(QStringLiteral("brinka://open?item=6")));
        QCOMPARE(opened.size(), 2);
        capture.libraryHidden();
        QVERIFY(capture.take(QStringLiteral("brinka://open?item=7")));
        QCOMPARE(opened.size(), 2);
        // A save made elsewhere is not kept for later.
        QVERIFY(capture.take(QStringLiteral("brinka://saved?item=8")));
        capture.libraryShown();
        // Three, not four: item 7 was delivered and the saved link for item 8 left nothing behind.
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.last().first().toString(), QStringLiteral("7"));
        // The fourth hide for the fourth show, which leaves the shared instance with no library
        // showing.
        capture.libraryHidden();
    }

    void pastesAndDropsOfferOnlyWebAddressesAndBookmarkFiles() {
        auto& capture = LinkCapture::instance();
        QSignalSpy quickAdd(&capture, &LinkCapture::quickAddRequested);
        QSignalSpy import(&capture, &LinkCapture::importRequested);
        QVERIFY(!capture.offerAddress(QStringLiteral("just some words")));
        QVERIFY(!capture.offerAddress(QStringLiteral("javascript:alert(1)")));
        // The line starting with # is skipped, as in a text/uri-list, and the spaces around the
        // address are trimmed. The count of 1 below also shows that the two rejected texts emitted
        // nothing.
        QVERIFY(capture.offerAddress(QStringLiteral("# a comment\n https://example.com/x \n")));
        QCOMPARE(quickAdd.size(), 1);
        QCOMPARE(quickAdd.first().first().toString(), QStringLiteral("https://example.com/x"));

        QVERIFY(!capture.offerDrop({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))}, {}));
        // The ending is matched whatever its case: .HTML counts as a bookmark file.
        QVERIFY(
            capture.offerDrop({QUrl::fromLocalFile(QStringLiteral("/tmp/bookmarks.HTML"))}, {}));
        QCOMPARE(import.size(), 1);
        QVERIFY(capture.hasPendingImport());
        // Taking the import also clears it, so a second reader finds none pending.
        QCOMPARE(capture.takePendingImport(),
                 QUrl::fromLocalFile(QStringLiteral("/tmp/bookmarks.HTML")));
        QVERIFY(!capture.hasPendingImport());
        // A dropped web address goes the way of a pasted one, through quickAddRequested, and the
        // import count stays at 1.
        QVERIFY(capture.offerDrop({QUrl(QStringLiteral("https://example.com/dropped"))}, {}));
        QCOMPARE(quickAdd.last().first().toString(), QStringLiteral("https://example.com/dropped"));
        QCOMPARE(import.size(), 1);
    }
};

// Lets QTest carry a CaptureLink through addColumn and QFETCH. The macro has to stand outside any
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(brinka::CaptureLink)

QTEST_GUILESS_MAIN(TestLinkCapture)
#include "tst_link_capture.moc"
