// The rules of the link-capture views: the URL checks, the clipboard
// pre-fill, entries kept once, and what the item form's values become.

#include "core/services/files_service/data/file_value.h"
#include "modules/collections/logic/collection_value.h"
#include "modules/items/logic/item_form.h"
#include "modules/items/logic/item_form_backend.h"

#include <QSignalSpy>
#include <QTest>

using namespace brinka;

// Checks the pure functions of item_form and the ItemFormBackend built for the same form, without
// a window or a server. Most rules are tables: a slot ending in _data fills rows, and Qt Test runs
// the slot of the same name once per row, which fetches the columns and compares one call's
// result. The last checks of the backend set its fields as properties, read the item they become,
// fill a second form from that item and read it back. The slots share no state, so their order
// does not matter.
class TestItemForm : public QObject {
    Q_OBJECT
private slots:
    void urlRule_data() {
        // QFETCH finds a column by this text and by its type at run time, so renaming one here
        // means renaming the variable in urlRule() too.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("savable");
        QTest::newRow("empty") << ""
                               << "url_is_required" << false;
        QTest::newRow("spaces") << "   "
                                << "url_is_required" << false;
        QTest::newRow("bare word") << "bookmark"
                                   << "enter_valid_url" << false;
        QTest::newRow("host without scheme") << "www.example.com/a"
                                             << "" << false;
        QTest::newRow("web address") << "https://example.com/a?b=1"
                                     << "" << true;
        // The spaces stay in the argument, so both functions have to trim for themselves.
        QTest::newRow("padded web address") << "  http://example.com  "
                                            << "" << true;
        // Saving is not limited to web addresses, while clipboardPrefill() below turns the same
        // scheme down.
        QTest::newRow("other scheme") << "ftp://files.example.com"
                                      << "" << true;
        // The space is inside the host, where trimming cannot remove it. The text has a scheme,
        // unlike the bare word, but ends with the same message key.
        QTest::newRow("unparsable") << "http://exa mple.com"
                                    << "enter_valid_url" << false;
    }
    void urlRule() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(bool, savable);
        QCOMPARE(item_form::urlError(text), error);
        QCOMPARE(item_form::isSavableUrl(text), savable);
    }

    // What a user types without a scheme gets one when it names a host;
    // anything else stays as typed, to be refused with a message.
    void completedUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("completed");
        QTest::newRow("host and path") << " example.com/page " << "https://example.com/page";
        QTest::newRow("www host") << "www.example.com" << "https://www.example.com";
        QTest::newRow("host and port") << "example.com:8080/a" << "https://example.com:8080/a";
        // A host without a dot is accepted here, while "bookmark" below, also without a dot, stays
        // as typed.
        QTest::newRow("localhost") << "localhost:3000" << "https://localhost:3000";
        QTest::newRow("with a scheme") << "http://example.com" << "http://example.com";
        // A scheme counts without "//" after it, so nothing is put before this address although it
        // contains a dotted host.
        QTest::newRow("other scheme") << "mailto:ann@example.com" << "mailto:ann@example.com";
        QTest::newRow("bare word") << "bookmark" << "bookmark";
        QTest::newRow("words") << "not a url" << "not a url";
        // A dot alone does not make a host; something has to follow it.
        QTest::newRow("dot at the end") << "example." << "example.";
        QTest::newRow("empty") << "   " << "";
    }
    void completedUrl() {
        QFETCH(QString, text);
        QFETCH(QString, completed);
        QCOMPARE(item_form::completedUrl(text), completed);
    }

    void clipboardPrefill_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("prefill");
        // The newline that often comes along with copied text is trimmed as well as the spaces.
        QTest::newRow("web address, trimmed") << "  https://example.com/x \n"
                                              << "https://example.com/x";
        QTest::newRow("plain http") << "http://example.com"
                                    << "http://example.com";
        QTest::newRow("bare word") << "hello"
                                   << "";
        QTest::newRow("other scheme") << "ftp://example.com"
                                      << "";
        // The clipboard as a whole has to be the address; one is not searched for inside other
        // text.
        QTest::newRow("address inside text") << "see https://example.com"
                                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void clipboardPrefill() {
        QFETCH(QString, clipboard);
        QFETCH(QString, prefill);
        QCOMPARE(item_form::clipboardPrefill(clipboard), prefill);
    }

    void entriesAreTrimmedAndKeptOnce() {
        QStringList tags = item_form::withEntry({}, QStringLiteral("  news "));
        QCOMPARE(tags, QStringList{QStringLiteral("news")});
        // An entry already held, like the blank one after it, gives back an equal list, so callers
        // need no check of their own before adding.
        QCOMPARE(item_form::withEntry(tags, QStringLiteral("news")), tags);
        QCOMPARE(item_form::withEntry(tags, QStringLiteral("   ")), tags);
        // Another letter case is another entry.
        QCOMPARE(item_form::withEntry(tags, QStringLiteral("News")),
                 (QStringList{QStringLiteral("news"), QStringLiteral("News")}));
    }

    // Typing into the tags field: commas split, pieces are trimmed, empty
    // ones and tags held in any letter case are dropped; the piece after the
    // last comma waits in the field until the entry is finished.
    void tagsTyped_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("rest");
        // A typed empty list, because a bare {} cannot stand as an operand of << in the rows
        // below.
        const QStringList none;
        QTest::newRow("no comma yet") << none << "rea" << false << none << "rea";
        // Only the spaces in front go; the one inside stays, so a tag of several words can be
        // typed.
        QTest::newRow("spaces before a tag dropped") << none << "  rea d" << false << none
                                                     << "rea d";
        QTest::newRow("a comma ends a tag") << none << "a," << false << QStringList{"a"} << "";
        QTest::newRow("two tags, trimmed") << none << " a , b," << false << QStringList{"a", "b"}
                                           << "";
        // Cut at the commas this is "a", " b" and " c". The first two were ended by a comma and
        // become tags; the third is handed back as the rest, without its space.
        QTest::newRow("the piece after the last comma waits")
            << none << "a, b, c" << false << QStringList{"a", "b"} << "c";
        // The pieces are "", "", " a", "", "  ", "b" and "": only a and b are left after trimming,
        // and the last empty piece is the rest.
        QTest::newRow("empty pieces dropped") << none << ",, a,,  ,b," << false
                                              << QStringList{"a", "b"} << "";
        QTest::newRow("finished takes the rest") << none << "a, b" << true << QStringList{"a", "b"}
                                                 << "";
        QTest::newRow("finished, only spaces") << QStringList{"x"} << "   " << true
                                               << QStringList{"x"} << "";
        // The spelling already held wins: both forms of news are dropped against "News" and only
        // tech is added. withEntry() differs here, as it keeps "News" beside "news".
        QTest::newRow("held in another case") << QStringList{"News"} << "news, NEWS, tech," << false
                                              << QStringList{"News", "tech"} << "";
        // Pieces are also compared with those taken earlier in the same call, so the first
        // spelling, "go", is the one kept.
        QTest::newRow("repeated in one entry") << none << "go, Go, go" << true << QStringList{"go"}
                                               << "";
        // The Arabic comma is a character of its own (U+060C) and splits like the Latin one. Both
        // tags end with it here, so nothing is left in the field.
        QTest::newRow("Arabic comma") << none << QString::fromUtf8("تصميم، برمجة،") << false
                                      << QStringList{QString::fromUtf8("تصميم"),
                                                     QString::fromUtf8("برمجة")}
                                      << "";
    }
    void tagsTyped() {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(bool, finished);
        QFETCH(QStringList, tags);
        QFETCH(QString, rest);
        const item_form::TagInput input = item_form::takeTags(before, text, finished);
        // The result is the whole list, the tags held before included, not just the new ones.
        QCOMPARE(input.tags, tags);
        QCOMPARE(input.rest, rest);
    }

    // The library's tags offered while typing one.
    void tagSuggestions_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("offered");
        // Both spellings of news add up to 4 + 1 = 5, which puts it first. design and dev tie at 3
        // and come in alphabetical order, although the library lists dev earlier.
        QTest::newRow("nothing typed: the most used") << "" << QStringList{} << 3
                                                      << QStringList{"news", "design", "dev"};
        // Use goes before the alphabet: deep, with 1 item, comes after design and dev with 3 each.
        QTest::newRow("prefix in any case") << "DE" << QStringList{} << 6
                                            << QStringList{"design", "dev", "deep"};
        // Three tags match; the limit of 2 cuts off deep, the least used.
        QTest::newRow("spaces around the prefix") << " de " << QStringList{} << 2
                                                  << QStringList{"design", "dev"};
        QTest::newRow("chosen ones left out, any case") << "de" << QStringList{"DESIGN"} << 6
                                                        << QStringList{"dev", "deep"};
        QTest::newRow("no match") << "zz" << QStringList{} << 6 << QStringList{};
        // A tag typed to its end is still offered, and once only, although the library holds it in
        // two spellings.
        QTest::newRow("the whole tag typed") << "news" << QStringList{} << 6
                                             << QStringList{"news"};
    }
    void tagSuggestions() {
        QFETCH(QString, prefix);
        QFETCH(QStringList, chosen);
        QFETCH(int, limit);
        QFETCH(QStringList, offered);
        // "news" and "News" are one tag (5 items), offered as most write it.
        const QList<TagUse> library{{"dev", 3}, {"News", 1}, {"design", 3}, {"news", 4},
                                    {"deep", 1}, {"  ", 2}};
        QCOMPARE(item_form::suggestTags(library, prefix, chosen, limit), offered);
    }

    // The form backend: what its fields become, and the link checked
    // before anything is sent.
    void formFieldsBecomeTheItem() {
        CollectionModel folder;
        folder.id = 7;
        folder.name = QStringLiteral("Reading");
        ItemFormBackend form;
        form.setItemId(QStringLiteral("42"));
        // setProperty() goes by name at run time. A misspelt name would still compile and only
        // make a dynamic property, so the item read back below is what shows that each name is
        // right.
        form.setProperty("url", QStringLiteral("  https://example.com/a "));
        form.setProperty("title", QStringLiteral("   "));
        form.setProperty("description", QStringLiteral(" About it "));
        form.setProperty("relatedLinks", QStringList{QStringLiteral("https://x.org")});
        form.setProperty("collection", QVariant::fromValue(CollectionValue(folder)));
        form.setProperty("color", QStringLiteral("#4D96FF"));
        form.setProperty("pinned", true);
        form.setProperty("image", QVariant::fromValue(FileValue(
                                      FileData::fromUploadedUrl(QStringLiteral("u/d/1.png")))));
        const ItemModel item = form.item();
        QCOMPARE(item.id, std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(item.url, std::optional<QString>(QStringLiteral("https://example.com/a")));
        // A title of spaces only becomes no title, not an empty text. titleFallback() below relies
        // on nothing else than the link then, giving its host.
        QVERIFY(!item.title);
        QCOMPARE(item.description, std::optional<QString>(QStringLiteral("About it")));
        QVERIFY(!item.platform);
        QVERIFY(!item.tags);
        QCOMPARE(item.relatedLinks,
                 std::optional<QStringList>(QStringList{QStringLiteral("https://x.org")}));
        QCOMPARE(item.collection->id, std::optional<qint64>(7));
        QCOMPARE(item.color, std::optional<QString>(QStringLiteral("#4D96FF")));
        QVERIFY(item.isPinned);
        QCOMPARE(item.thumbnailUrl, std::optional<QString>(QStringLiteral("u/d/1.png")));
        QCOMPARE(item.titleFallback(), QStringLiteral("example.com"));

        // Filled from an item and read back: the same item.
        ItemFormBackend again;
        again.setItemId(QStringLiteral("42"));
        ItemModel stored = item;
        // The version text is set on the copy alone, not through a field of the form, so fill()
        // has to take it from the item for item() to give it back.
        stored.updatedAtExact = QStringLiteral("2030-01-01T10:00:00.123456+00:00");
        again.fill(stored);
        QCOMPARE(again.item(), stored);

        // A new item: no id; no collection, no colour, an image still
        // uploading: none of them.
        ItemFormBackend bare;
        bare.setProperty("url", QStringLiteral("https://example.com/b"));
        // The image has a path on the device but no uploaded address yet, so there is nothing to
        // put in thumbnailUrl.
        bare.setProperty("image",
                         QVariant::fromValue(FileValue(
                             FileData::fromLocalPath(QStringLiteral("/tmp/a.png")).toUploading())));
        const ItemModel plain = bare.item();
        QVERIFY(!plain.id && !plain.collection && !plain.color && !plain.thumbnailUrl);
    }

    void formRefusesABadLinkBeforeSending() {
        ItemFormBackend form;
        // Made before the first change, because a spy counts only the signals sent after it
        // exists.
        QSignalSpy errors(&form, &ItemFormBackend::urlErrorKeyChanged);
        form.setProperty("url", QStringLiteral("bookmark"));
        // The form was given no items holder through setItems(): the link is refused before one is
        // needed, and saving() stays false.
        QVERIFY(!form.save());
        QCOMPARE(form.urlErrorKey(), QStringLiteral("enter_valid_url"));
        QVERIFY(!form.saving());
        form.clearUrlError();
        QCOMPARE(form.urlErrorKey(), QString());
        // One signal when save() sets the key and one when it is cleared; setting the url field
        // sends none.
        QCOMPARE(errors.size(), 2);
    }

    void removedThumbnail_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("uploaded");
        QTest::addColumn<QString>("removed");
        // The table carries statuses as int, and removedThumbnail() casts them back to FileStatus.
        const int none = int(FileStatus::none), uploaded = int(FileStatus::uploaded),
                  uploading = int(FileStatus::uploading), failed = int(FileStatus::error);
        QTest::newRow("kept") << "old.png" << uploaded << "old.png"
                              << "";
        QTest::newRow("removed") << "old.png" << none << ""
                                 << "old.png";
        // The saved file is let go only when the image is gone or another file has finished
        // uploading. Here old.png differs from new.png, so old.png is returned.
        QTest::newRow("replaced") << "old.png" << uploaded << "new.png"
                                  << "old.png";
        // While the new file is uploading, or after it failed, nothing stands in for the saved one
        // yet, so it must not be reported as removed.
        QTest::newRow("new one still uploading") << "old.png" << uploading << ""
                                                 << "";
        QTest::newRow("new one failed") << "old.png" << failed << ""
                                        << "";
        QTest::newRow("nothing saved") << "" << none << ""
                                       << "";
    }
    void removedThumbnail() {
        QFETCH(QString, saved);
        QFETCH(int, status);
        QFETCH(QString, uploaded);
        QFETCH(QString, removed);
        FileData image;
        image.status = static_cast<FileStatus>(status);
        // Without an address the field stays as FileData starts it, instead of being set to an
        // empty text.
        if (!uploaded.isEmpty())
            image.uploadedUrl = uploaded;
        const auto result = item_form::removedThumbnail(
            saved.isEmpty() ? std::nullopt : std::optional<QString>(saved), image);
        // No file to remove is an empty result, which the table writes as "".
        QCOMPARE(result.value_or(QString()), removed);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestItemForm)
#include "tst_item_form.moc"
