// The decisions behind the shared views: breakpoints, dialog and toast looks,
// link opening, icon requests, and the sign-in form rules.

#include "core/helpers/helpers.h"
#include "core/ui/field_scroller.h"
#include "core/ui/icon_image_provider.h"
#include "core/ui/image_cache.h"
#include "core/ui/ui_kit.h"
#include "modules/auth/view/auth_form_validation.h"

#include <QNetworkDiskCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace brinka;

// Checks the decisions that shared views ask of UiKit and a few free functions, by calling them
// directly and building no view. Most tests are tables: a `_data` slot fills rows, then Qt Test
// runs the slot of the same name once per row, where QFETCH reads the columns back by name. A slot
// that needs a UiKit builds its own, so nothing carries over from one row or test to the next.
// Files and cache folders sit in temporary directories, and the link test puts a recording
// function in place of the platform's opener.
class TestUiKit : public QObject {
    Q_OBJECT

private slots:
    // The onboarding badge's keys: Ctrl everywhere but on macOS.
    void shortcutLabels_data() {
        // Column names and types here must match the QFETCH lines in shortcutLabels(): the run
        // aborts when a fetched name is unknown or its type differs.
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<bool>("macOS");
        QTest::addColumn<QString>("label");
        // Plain literals streamed into a QString column are read as UTF-8 by Qt Test, so these
        // rows need no wrapping.
        QTest::newRow("Linux, Windows") << "Ctrl+Shift+S" << false << "Ctrl + Shift + S";
        // Ctrl alone turns into a symbol; Shift stays a word. The tooltips further down differ,
        // since they write ⇧⌘S on macOS.
        QTest::newRow("macOS") << "Ctrl+Shift+S" << true << QString::fromUtf8("⌘ + Shift + S");
        // With no plus sign there is nothing to join, and without Ctrl the macOS flag changes
        // nothing.
        QTest::newRow("one key") << "F1" << true << "F1";
        // Each key is trimmed before the keys are joined with " + "; otherwise the spaces already
        // in the sequence would be doubled in the label.
        QTest::newRow("spaces kept out") << " Ctrl + N " << false << "Ctrl + N";
    }
    void shortcutLabels() {
        QFETCH(QString, sequence);
        QFETCH(bool, macOS);
        QFETCH(QString, label);
        // The free function takes the platform as an argument, so the macOS rows run on any
        // machine.
        QCOMPARE(shortcutLabel(sequence, macOS), label);
    }
    // The member takes no platform flag, so the expected label is picked at compile time, and a
    // build checks just its own platform's branch.
    void shortcutLabelOfThisPlatform() {
        UiKit kit;
#ifdef Q_OS_MACOS
        QCOMPARE(kit.shortcutLabel("Ctrl+Shift+S"), QString::fromUtf8("⌘ + Shift + S"));
#else
        QCOMPARE(kit.shortcutLabel("Ctrl+Shift+S"), QStringLiteral("Ctrl + Shift + S"));
#endif
    }

    // Where a form's scrolling fields move to show the field that took the
    // focus: as little as needed, never past their ends.
    void revealingAField_data() {
        // Both contentY and the field's rectangle are in the content's coordinates, so at contentY
        // 100 the view shows 100 to 400.
        QTest::addColumn<double>("contentY");
        QTest::addColumn<QRectF>("field");
        QTest::addColumn<double>("expected");
        // A view 300 high over content scrolling from 0 to 500; margin 16.
        QTest::newRow("in view: stays") << 100.0 << QRectF(0, 150, 100, 40) << 100.0;
        // The field ends at 440; with the margin 456 must be visible, and 456 - 300 = 156.
        QTest::newRow("below: its bottom comes up") << 0.0 << QRectF(0, 400, 100, 40) << 156.0;
        // The field starts above the view, so its top decides: 100 - 16 = 84.
        QTest::newRow("above: its top comes down") << 300.0 << QRectF(0, 100, 100, 40) << 84.0;
        // A field of 400 cannot fit in 300. Aligning its bottom would give 600 + 16 - 300 = 316
        // and hide the start, so the top wins: 200 - 16 = 184.
        QTest::newRow("taller than the view: its top") << 0.0 << QRectF(0, 200, 100, 400) << 184.0;
        // 4 - 16 would be -12, before the start of the content, so the result is held at 0.
        QTest::newRow("first field: to the start") << 200.0 << QRectF(0, 4, 100, 40) << 0.0;
        // 780 + 40 + 16 - 300 = 536, which is past the end, so the result is held at 500.
        QTest::newRow("last field: to the end") << 0.0 << QRectF(0, 780, 100, 40) << 500.0;
    }
    void revealingAField() {
        QFETCH(double, contentY);
        QFETCH(QRectF, field);
        QFETCH(double, expected);
        // The fixed arguments are, in order, the view's height, the lowest and highest contentY,
        // then after the field the margin; the worked numbers in the rows depend on them.
        QCOMPARE(contentYRevealing(contentY, 300, 0, 500, field, 16), expected);
    }

    // Rows sit on both sides of each limit: mobile ends below 800, the desktop layout starts at
    // 900 and desktop itself at 1200. Each limit belongs to the wider side.
    void breakpoints_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("desktopLayout");
        QTest::newRow("799") << 799.0 << true << false << false;
        // From 800 up to 899 all three answers are false, so a view must not take "not mobile" to
        // mean the desktop layout.
        QTest::newRow("800") << 800.0 << false << false << false;
        QTest::newRow("899") << 899.0 << false << false << false;
        // From 900 up to 1199 the desktop layout shows while isDesktop() is still false; the two
        // calls are not interchangeable.
        QTest::newRow("900") << 900.0 << false << false << true;
        QTest::newRow("1199") << 1199.0 << false << false << true;
        QTest::newRow("1200") << 1200.0 << false << true << true;
    }

    void breakpoints() {
        QFETCH(double, width);
        QFETCH(bool, mobile);
        QFETCH(bool, desktop);
        QFETCH(bool, desktopLayout);
        UiKit kit;
        QCOMPARE(kit.isMobile(width), mobile);
        QCOMPARE(kit.isDesktop(width), desktop);
        QCOMPARE(kit.showsDesktopLayout(width), desktopLayout);
    }

    void tooltipsNameTheirShortcut_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("expected");
        // Written the portable way; the platform's own way on macOS.
#ifdef Q_OS_MACOS
        QTest::newRow("quick add") << "Quick add"
                                   << "Ctrl+Shift+S" << QString::fromUtf8("Quick add (⇧⌘S)");
#else
        QTest::newRow("quick add") << "Quick add"
                                   << "Ctrl+Shift+S"
                                   << "Quick add (Ctrl+Shift+S)";
#endif
        QTest::newRow("delete key") << "Delete"
                                    << "Del"
                                    << "Delete (Del)";
        QTest::newRow("no shortcut") << "Copy"
                                     << ""
                                     << "Copy";
        // A sequence that does not parse to a key leaves the label as it was, with no brackets and
        // no raw sequence shown to the user.
        QTest::newRow("nonsense is no shortcut") << "Copy"
                                                 << "Ctrl+Nope+"
                                                 << "Copy";
    }

    void tooltipsNameTheirShortcut() {
        QFETCH(QString, label);
        QFETCH(QString, sequence);
        QFETCH(QString, expected);
        QCOMPARE(UiKit().withShortcut(label, sequence), expected);
    }

    void alertDialogWidth_data() {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("width");
        // 700 * 0.85 = 595.
        QTest::newRow("700: 85%") << 700.0 << 595.0;
        QTest::newRow("390: 85%") << 390.0 << 331.5;
        // The fixed width starts at 800 itself, where 85% would have given 680, so a dialog gets
        // narrower as the screen grows past this limit.
        QTest::newRow("800: fixed") << 800.0 << 400.0;
        QTest::newRow("1280: fixed") << 1280.0 << 400.0;
    }

    void alertDialogWidth() {
        QFETCH(double, screen);
        QFETCH(double, width);
        // The namespace is needed: inside the class the plain name means this test slot, which
        // hides the free function.
        QCOMPARE(brinka::alertDialogWidth(screen), width);
    }

    void dialogTypes_data() {
        // The type travels as an int because UiKit::dialogLook() takes one; the test casts it back
        // to the enum for the free function.
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("hasCancel");
        QTest::addColumn<QString>("actionKey");
        // QColor built from a bare RGB number is opaque, so no alpha needs to be written in these
        // values.
        QTest::newRow("delete") << int(DialogType::delete_) << QColor(0xD4064B)
                                << "confirm_delete_title"
                                << "glyph:delete" << true << "delete";
        // An icon source comes in two forms, a "glyph:" name or an asset path, and whoever draws
        // the dialog has to handle both.
        QTest::newRow("logout") << int(DialogType::logout) << QColor(0xD4064B)
                                << "confirm_logout_title"
                                << "assets/icons/logout.svg" << true << "logout";
        QTest::newRow("success") << int(DialogType::success) << QColor(0x168342) << "success_title"
                                 << "glyph:check" << false << "confirm";
        QTest::newRow("error") << int(DialogType::error) << QColor(0xD4064B) << "error_title"
                               << "assets/icons/info-circle.svg" << false << "confirm";
        // A warning offers a way out as delete and logout do, though its action is the plain
        // "confirm" that success and error also use.
        QTest::newRow("warning") << int(DialogType::warning) << QColor(0xFCB045) << "warning_title"
                                 << "assets/icons/danger.svg" << true << "confirm";
    }

    void dialogTypes() {
        QFETCH(int, type);
        QFETCH(QColor, accent);
        QFETCH(QString, titleKey);
        QFETCH(QString, icon);
        QFETCH(bool, hasCancel);
        QFETCH(QString, actionKey);
        // Every field is checked on the struct; the map that UiKit returns for the same type is
        // sampled by one key below.
        const auto look = dialogLook(static_cast<DialogType>(type));
        QCOMPARE(look.accentColor, accent);
        QCOMPARE(look.titleKey, titleKey);
        QCOMPARE(look.iconSource, icon);
        QCOMPARE(look.hasCancel, hasCancel);
        QCOMPARE(look.actionKey, actionKey);
        UiKit kit;
        QCOMPARE(kit.dialogLook(type).value("titleKey").toString(), titleKey);
        // A number that is no dialog type gives an empty map, so a wrong value from a view does
        // not borrow another dialog's look.
        QVERIFY(kit.dialogLook(99).isEmpty());
    }

    void toastLooks() {
        UiKit kit;
        // The second argument asks for the dark look. Unlike a dialog's titleKey, the heading is
        // the finished text and not a key.
        const auto darkError = kit.toastLook(int(ToastType::error), true);
        QCOMPARE(darkError.value("heading").toString(), QStringLiteral("Error"));
        // A missing or misspelt key would give an invalid QColor, which does not equal the
        // expected one, so the map's key names are tested along with the values.
        QCOMPARE(darkError.value("background").value<QColor>(), QColor(0x2C161D));
        QCOMPARE(darkError.value("border").value<QColor>(), QColor(0x5C2430));
        QCOMPARE(darkError.value("messageColor").value<QColor>(), QColor(0x94A3B8));
        QCOMPARE(darkError.value("iconCircle").value<QColor>(), QColor(0x22162B));
        // The light look is read from another toast type, so the two blocks share no expected
        // colours.
        const auto lightSuccess = kit.toastLook(int(ToastType::success), false);
        QCOMPARE(lightSuccess.value("accent").value<QColor>(), QColor(0x10B981));
        QCOMPARE(lightSuccess.value("background").value<QColor>(), QColor(0xDFFAE7));
        QCOMPARE(lightSuccess.value("headingColor").value<QColor>(), QColor(0x1E293B));
        QCOMPARE(kit.toastLook(int(ToastType::warning), false).value("heading").toString(),
                 QStringLiteral("Warning"));
    }

    // The search's matches marked in what a card shows; the text is always
    // escaped, so a title holding markup shows as written.
    void highlightMatches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("styled");
        // The colour is lower case here although the test passes "#3F1754", because QColor::name()
        // writes its hex digits in lower case.
        const QString b = QStringLiteral("<b><font color=\"#3f1754\">");
        const QString e = QStringLiteral("</font></b>");
        // A query of spaces marks nothing, but the text is still escaped: the result is shown as
        // styled text either way.
        QTest::newRow("no query") << "Tom & <Jerry>" << "  " << "Tom &amp; &lt;Jerry&gt;";
        QTest::newRow("no match") << "Slow travel" << "rust" << "Slow travel";
        // Matching ignores case, and the marked part keeps the spelling of the text, not that of
        // the query.
        QTest::newRow("any case, every time")
            << "Rust and rUST" << "rust" << b + "Rust" + e + " and " + b + "rUST" + e;
        QTest::newRow("trimmed query") << "Async Rust" << " rust " << "Async " + b + "Rust" + e;
        // The query is looked for in the text as written, and the pieces are escaped afterwards.
        // Escaping first would turn ">" into "&gt;", so "b>" would no longer be found, while a
        // query such as "lt" would match inside an entity.
        QTest::newRow("markup in the text")
            << "<b>bold</b> <img src=x>" << "b>" << "&lt;" + b + "b&gt;" + e + "bold&lt;/" + b +
                                                       "b&gt;" + e + " &lt;img src=x&gt;";
        // The query is matched as literal characters, and the match is escaped inside the emphasis
        // like the rest of the text.
        QTest::newRow("markup in the query")
            << "a <i> b" << "<i>" << "a " + b + "&lt;i&gt;" + e + " b";
        QTest::newRow("Arabic") << "رحلة إلى جبال الأطلس" << "جبال"
                                << "رحلة إلى " + b + "جبال" + e + " الأطلس";
    }
    void highlightMatches() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, styled);
        QCOMPARE(UiKit().highlightMatches(text, query, QColor("#3F1754")), styled);
    }

    // A snippet of a readable copy: the search's marks become the emphasis,
    // the copy's own markup and line breaks stay text on one line.
    void markSnippet_data() {
        // In the snippets \x02 opens a mark and \x03 closes it; both must be gone from the styled
        // text.
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("styled");
        const QString b = QStringLiteral("<b><font color=\"#3f1754\">");
        const QString e = QStringLiteral("</font></b>");
        QTest::newRow("marked") << "we \x02planted\x03 a \x02Garden\x03"
                                << "we " + b + "planted" + e + " a " + b + "Garden" + e;
        // An entity in the snippet is escaped again, so the reader sees "&amp;" as the copy has
        // it. The snippet counts as text, not as HTML.
        QTest::newRow("markup stays text")
            << "<img src=x> \x02<b>\x03 &amp;"
            << "&lt;img src=x&gt; " + b + "&lt;b&gt;" + e + " &amp;amp;";
        // The line break, the tab and the \x01 each become one space, and the space left at the
        // end is not trimmed.
        QTest::newRow("line breaks and controls") << "one\ntwo\tthree\x01"
                                                  << "one two three ";
        // The end tags are added when the snippet runs out, so a snippet cut off inside a match
        // still gives balanced markup.
        QTest::newRow("a mark left open is closed") << "\x02open" << b + "open" + e;
        // The literal is split because b is a hex digit: "\x03b" would be read as a single
        // character. The expected "a b" shows the stray mark giving way to a space, like other
        // control characters.
        QTest::newRow("a stray end mark is dropped") << "a\x03"
                                                        "b"
                                                     << "a b";
        QTest::newRow("Arabic") << u"زار \x02المَدْرَسَةَ\x03 صباحاً"_qs
                                << u"زار "_qs + b + u"المَدْرَسَةَ"_qs + e + u" صباحاً"_qs;
    }
    void markSnippet() {
        QFETCH(QString, snippet);
        QFETCH(QString, styled);
        QCOMPARE(UiKit().markSnippet(snippet, QColor("#3F1754")), styled);
    }

    void collectionMarksAndColourNames() {
        UiKit kit;
        // Joins both fields into one string, so each comparison also proves that the other field
        // is empty: an emoji mark must bring no icon and an icon no emoji.
        const auto mark = [&kit](bool filed, const QString& emoji) {
            const auto m = kit.collectionMark(filed, emoji);
            return m.value("emoji").toString() + u'|' + m.value("icon").toString();
        };
        QCOMPARE(mark(true, QStringLiteral("📚")), QStringLiteral("📚|"));
        // A collection without an emoji is a folder, never the Unsorted mark.
        QCOMPARE(mark(true, QStringLiteral(" ")), QStringLiteral("|assets/icons/folder.svg"));
        QCOMPARE(mark(false, QString()), QStringLiteral("|assets/icons/random.svg"));
        // An emoji is ignored when the item is not filed; the first argument decides before the
        // emoji is looked at.
        QCOMPARE(mark(false, QStringLiteral("📚")), QStringLiteral("|assets/icons/random.svg"));

        // A change to the palette's size has to be made here too, and the loop below expects each
        // entry to have a name key built from its exact spelling.
        QCOMPARE(UiKit::colorPalette().size(), 8);
        for (const QString& key : UiKit::colorPalette())
            QCOMPARE(kit.colorNameKey(key), QStringLiteral("color_") + key);
        // Lower-case hex finds the same colour, and the key comes back in the palette's upper
        // case, so one colour has one key.
        QCOMPARE(kit.colorNameKey(QStringLiteral("#4d96ff")), QStringLiteral("color_#4D96FF"));
        // A colour outside the palette has no name, and no key is made up for it.
        QCOMPARE(kit.colorNameKey(QStringLiteral("#123456")), QString());
        QCOMPARE(kit.colorNameKey(QString()), QString());
    }

    void launchable_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/a?b=1" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("mail") << "mailto:someone@example.com" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        // A missing scheme is not taken to mean https; the link is refused.
        QTest::newRow("no scheme") << "example.com" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // The schemes are an allow list: a well-formed link for some other program is refused too.
        QTest::newRow("other program") << "ssh://host" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no host") << "https://" << false;
    }

    void launchable() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QCOMPARE(isLaunchableUrl(url), opens);
    }

    void launchUrlReportsFailures() {
        UiKit kit;
        QStringList opened;
        // The opener captures this by reference, so changing it later changes what the "platform"
        // answers without setting a new opener.
        bool platformSays = true;
        kit.setUrlOpener([&](const QUrl& url) {
            opened.append(url.toString());
            return platformSays;
        });
        // The spy records signals from here on, so it has to exist before the first launch.
        QSignalSpy toasts(&kit, &UiKit::toastRequested);
        QVERIFY(kit.launchUrl(QStringLiteral("https://example.com")));
        QCOMPARE(opened, QStringList{"https://example.com"});
        QCOMPARE(toasts.count(), 0);

        // A refused scheme returns false and raises a toast without calling the opener, which is
        // why `opened` still holds one entry.
        QVERIFY(!kit.launchUrl(QStringLiteral("file:///tmp/x")));
        QCOMPARE(opened.size(), 1); // never handed to the platform
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Could not launch file:///tmp/x"));
        // The signal carries the toast type as an int, the same form that toastLook() takes.
        QCOMPARE(toasts.at(0).at(1).toInt(), int(ToastType::error));

        // Now the link itself is allowed but the opener reports failure; this must end the same
        // way, with false and one more toast.
        platformSays = false;
        QVERIFY(!kit.launchUrl(QStringLiteral("https://example.org")));
        QCOMPARE(toasts.count(), 2);
    }

    void iconRequests_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tint");
        QTest::newRow("plain") << "assets/icons/pin.svg" << true << ":/r/assets/icons/pin.svg"
                               << "";
        // The colour is written alpha first: ff is the opacity and 3f1754 the red, green and blue.
        // QColor::name() leaves the alpha out, hence "#3f1754".
        QTest::newRow("tinted") << "assets/icons/pin.svg?color=ff3f1754" << true
                                << ":/r/assets/icons/pin.svg"
                                << "#3f1754";
        // The id starts with "assets/" as it should, so a check of the prefix alone would let it
        // climb out of the folder.
        QTest::newRow("parent folder") << "assets/../secret.svg" << false << ""
                                       << "";
        QTest::newRow("outside assets") << "qml/AppEntry.qml" << false << ""
                                        << "";
        // A colour that cannot be read refuses the whole request; the icon is not drawn untinted
        // instead.
        QTest::newRow("bad colour") << "assets/icons/pin.svg?color=zz" << false << ""
                                    << "";
    }

    void iconRequests() {
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        QFETCH(QString, path);
        QFETCH(QString, tint);
        // The second argument is the root put before the id to form the resource path.
        const auto request = parseIconRequest(id, QStringLiteral(":/r/"));
        QCOMPARE(request.has_value(), accepted);
        // Refused rows stop here, since there is no request to read a path or tint from.
        if (request) {
            QCOMPARE(request->resourcePath, path);
            // Whether a tint exists is compared first, so a lost tint fails here and does not just
            // skip the check below.
            QCOMPARE(request->tint.has_value(), !tint.isEmpty());
            if (request->tint)
                QCOMPARE(request->tint->name(), tint);
        }
    }

    void tintedIconKeepsItsShape() {
        QTemporaryDir dir;
        // The drawing fills the left half of its 10 by 10 box and leaves the right half
        // transparent, which gives the test one pixel to tint and one to leave alone.
        const QString svg = dir.filePath("square.svg");
        QFile file(svg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http:"
                   "//www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                   "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"black\"/></svg>");
        // Closing writes out what QFile still buffers; renderIcon() opens the file by its path and
        // could otherwise find it incomplete.
        file.close();
        const QImage image = renderIcon(svg, QSize(20, 20), QColor(Qt::red));
        QCOMPARE(image.size(), QSize(20, 20));
        // At 20 by 20 the filled half covers x from 0 to 9, so x = 2 lies well inside it and x =
        // 17 well outside, away from any blended edge.
        QCOMPARE(image.pixelColor(2, 10), QColor(Qt::red));
        QCOMPARE(image.pixelColor(17, 10).alpha(), 0);
        // Must come before the call that warns. It also makes the warning required: the test fails
        // if no matching message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("icon not loaded: .*missing.svg.*"));
        QVERIFY(renderIcon(dir.filePath("missing.svg"), QSize(8, 8), std::nullopt).isNull());
    }

    void imageCacheReadsCacheFirst() {
        QTemporaryDir dir;
        ImageCacheFactory factory(dir.path());
        // Created without a parent, so the pointer owns the manager. It is declared after the
        // directory and the factory and is therefore destroyed before them.
        std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
        // The cast gives null for a missing cache or one of another class, and the next line stops
        // the test before it is used.
        auto* cache = qobject_cast<QNetworkDiskCache*>(manager->cache());
        QVERIFY(cache);
        // QNetworkDiskCache adds the trailing slash to the directory it is given.
        QCOMPARE(cache->cacheDirectory(), dir.path() + QLatin1Char('/'));
    }

    void loginRules_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("empty form") << ""
                                    << ""
                                    << "login_error_empty_email"
                                    << "password_error";
        // Spaces count as an invalid address and not as an empty one, so the check for an empty
        // field looks at the text before trimming.
        QTest::newRow("spaces only") << "   "
                                     << "x"
                                     << "login_error_invalid_email"
                                     << "";
        // The address is trimmed before its form is judged, so pasted spaces around it do no harm.
        QTest::newRow("padded address") << "  ann@example.com "
                                        << "p"
                                        << ""
                                        << "";
        // The domain must contain a dot, although "ann@example" could be a valid address on a
        // local network.
        QTest::newRow("no top-level domain") << "ann@example"
                                             << "p"
                                             << "login_error_invalid_email"
                                             << "";
        // Passwords are not trimmed: spaces are characters a password may really contain.
        QTest::newRow("password of spaces") << "ann@example.com"
                                            << "  "
                                            << ""
                                            << "";
    }

    void loginRules() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QCOMPARE(AuthValidation::email(email), emailError);
        QCOMPARE(AuthValidation::loginPassword(password), passwordError);
    }

    void registerRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("empty") << ""
                               << ""
                               << "Please enter your name"
                               << "Please enter your password";
        // With the next row this fixes the limit: 7 characters are refused and 8 accepted. The
        // login rule has no such minimum, since "p" passes there.
        QTest::newRow("7 characters") << "Ann"
                                      << "1234567"
                                      << ""
                                      << "Password must be at least 8 characters";
        QTest::newRow("8 characters") << "Ann"
                                      << "12345678"
                                      << ""
                                      << "";
        // A single space is accepted as a name; the rule looks at the text as typed.
        QTest::newRow("name of spaces") << " "
                                        << "12345678"
                                        << ""
                                        << "";
    }

    void registerRules() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, nameError);
        QFETCH(QString, passwordError);
        QCOMPARE(AuthValidation::fullName(name), nameError);
        QCOMPARE(AuthValidation::registerPassword(password), passwordError);
    }
};

// Builds the application object before the tests run; the network manager needs one to exist.
QTEST_MAIN(TestUiKit)
#include "tst_ui_kit.moc"
