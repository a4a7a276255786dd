// Theme mode stored and restored, the palette and its blend, the language
// switch, and the translation files and their lookup.

#include "core/networking/supabase_error_handler.h"
#include "core/services/cache/cache_helper.h"
#include "core/theme/colors/app_color_scheme.h"
#include "core/theme/lang_manager.h"
#include "core/theme/motion.h"
#include "core/theme/theme_manager.h"
#include "core/theme/translations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <chrono>

using namespace brinka;

namespace {
// The source tree's app folder, found from the test data folder the build
// names (absolute, unlike __FILE__ under a compiler cache's base_dir).
QString appDir() {
    // absoluteFilePath() joins the parts without resolving "..", so for a data folder
    // /src/tests/data the result is /src/tests/data/../../app, which the file system reads as
    // /src/app. The data folder must therefore stay two levels below the folder that holds app.
    return QDir(QStringLiteral(BRINKA_TEST_DATA_DIR)).absoluteFilePath(QStringLiteral("../../app"));
}
// The shipped files.
QString translationsDir() {
    // Reads from the source tree, so an edit to a translation file is tested without a copy step
    // in the build.
    return QDir(appDir()).absoluteFilePath(QStringLiteral("assets/translations"));
}

// Every translation key the description names, in every part of the app.
const QStringList describedKeys = {"cancel",
                                   "ok",
                                   "delete",
                                   "confirm",
                                   "save",
                                   "retry",
                                   "logout",
                                   "confirm_delete_title",
                                   "confirm_delete_message",
                                   "confirm_logout_title",
                                   "confirm_logout_message",
                                   "success_title",
                                   "success_message",
                                   "error_title",
                                   "error_message",
                                   "warning_title",
                                   "warning_message",
                                   "delete_item_title",
                                   "delete_item_message",
                                   "something_went_wrong",
                                   "update_required_title",
                                   "update_required_message",
                                   "update_now",
                                   "login",
                                   "register",
                                   "login_title",
                                   "login_subtitle",
                                   "login_email",
                                   "login_email_hint",
                                   "password",
                                   "password_hint",
                                   "login_dont_have_account",
                                   "register_title",
                                   "register_subtitle",
                                   "full_name",
                                   "full_name_hint",
                                   "already_have_acc",
                                   "login_error_empty_email",
                                   "login_error_invalid_email",
                                   "password_error",
                                   "Please enter your password",
                                   "Password must be at least 8 characters",
                                   "Please enter your name",
                                   "onboarding_badge",
                                   "onboarding_title_1",
                                   "onboarding_title_italic_1",
                                   "onboarding_title_2",
                                   "onboarding_title_italic_2",
                                   "onboarding_subtitle",
                                   "onboarding_get_started",
                                   "onboarding_already_account",
                                   "unlimited_collections_items",
                                   "onboarding_available_platforms",
                                   "onboarding_free_forever",
                                   "onboarding_languages",
                                   "inspired?",
                                   "capture_now",
                                   "profile",
                                   "settings",
                                   "profile_settings",
                                   "hi",
                                   "personal_information",
                                   "email_address",
                                   "enter_email",
                                   "profile_avatar",
                                   "click_to_upload_avatar",
                                   "avatar_specs",
                                   "save_changes",
                                   "security_credentials",
                                   "password_reset_info",
                                   "request_password_reset",
                                   "danger_zone",
                                   "delete_account_info",
                                   "delete_account",
                                   "delete_account_confirm_title",
                                   "delete_account_confirm_message",
                                   "delete_account_request_sent_title",
                                   "delete_account_request_sent_message",
                                   "cloud_storage",
                                   "theme",
                                   "theme_sub",
                                   "system",
                                   "light",
                                   "dark",
                                   "language",
                                   "language_sub",
                                   "english",
                                   "arabic",
                                   "help_and_legal",
                                   "help_and_legal_sub",
                                   "privacy_policy",
                                   "support",
                                   "library",
                                   "all_bookmarks",
                                   "unsorted",
                                   "pinned",
                                   "quick_add",
                                   "link",
                                   "new_item_title",
                                   "search_placeholder",
                                   "offline",
                                   "collections",
                                   "ADD",
                                   "shared",
                                   "shared_collections",
                                   "sharing_soon",
                                   "bulk_delete",
                                   "bulk_edit",
                                   "selected_count",
                                   "cancel_selection",
                                   "move_items",
                                   "move_selected_items_to",
                                   "move",
                                   "items_updated_successfully",
                                   "failed_to_update_items",
                                   "dismiss_side_sheet",
                                   "nothing_saved",
                                   "nothing_saved_subtitle",
                                   "add_first_item",
                                   "could_not_load_items",
                                   "details",
                                   "pin_item",
                                   "unpin_item",
                                   "edit_item_tooltip",
                                   "delete_item_tooltip",
                                   "no_preview",
                                   "inbox",
                                   "url_copied",
                                   "link_copied",
                                   "quick_add_header",
                                   "quick_add_header_dec",
                                   "save_to",
                                   "ai_auto_tag",
                                   "extract_save",
                                   "analyzing_link",
                                   "analyzing_subtitle",
                                   "failed_to_save",
                                   "item_saved",
                                   "edit_item",
                                   "url_required_label",
                                   "thumbnail",
                                   "title",
                                   "enter_title",
                                   "description",
                                   "enter_description",
                                   "platform",
                                   "enter_platform",
                                   "tags",
                                   "add_tag",
                                   "tag_name",
                                   "embedded_links",
                                   "add_link",
                                   "link_url",
                                   "save_to_brinka",
                                   "url_is_required",
                                   "enter_valid_url",
                                   "pin_this_item",
                                   "color_label",
                                   "organize",
                                   "my_collections",
                                   "New",
                                   "no_collections_yet",
                                   "create_collection",
                                   "select_collection",
                                   "pinned_collections",
                                   "options",
                                   "collection_name",
                                   "edit_collection",
                                   "delete_collection",
                                   "pin_collection",
                                   "unpin_collection",
                                   "nested_collection",
                                   "collection",
                                   "collection_details",
                                   "items",
                                   "name"};

// One character from the block U+0600 to U+06FF is enough, so a text that mixes Arabic with Latin
// names or digits still counts. Empty text gives false. The block also holds Arabic punctuation,
// so a lone Arabic comma would count as well.
bool hasArabicLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}
} // namespace

// Qt Test finds the tests through the meta-object: each private slot is run as a test, except for
// init(), which runs before every test, and the slots ending in _data, which fill the rows for the
// slot of the same name. A helper must stay out of the slots section, as prefsPath() does.
class TestThemeLanguage : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and before each data row. CacheHelper is shared by the whole process,
    // so without this a mode or language saved by one test would be the starting state of the
    // next.
    void init() {
        QVERIFY(m_dir.isValid());
        // The file has to go before initAt(), which reads what is stored there. The result is not
        // checked because remove() returns false when there is no file, as on the first run.
        QFile::remove(prefsPath());
        CacheHelper::initAt(prefsPath());
    }

    void storedMode_data() {
        // Both inputs are QVariant columns so that a row can pass an invalid QVariant, which
        // stands for a preference that was not stored. The expected mode travels as an int: 0 is
        // system, 1 light and 2 dark.
        QTest::addColumn<QVariant>("index");
        QTest::addColumn<QVariant>("isDark");
        QTest::addColumn<int>("mode");
        QTest::newRow("nothing stored: system")
            << QVariant() << QVariant() << int(ThemeMode::system);
        // The two preferences disagree here: the index says dark and isDark says false. The index
        // decides.
        QTest::newRow("index 2") << QVariant(2) << QVariant(false) << int(ThemeMode::dark);
        QTest::newRow("index 1 wins over isDark")
            << QVariant(1) << QVariant(true) << int(ThemeMode::light);
        // Zero is a real choice and not a missing value, so it must give system even though isDark
        // would say dark.
        QTest::newRow("index 0") << QVariant(0) << QVariant(true) << int(ThemeMode::system);
        // Numbers that come back from JSON can arrive as doubles, so 2.0 has to count as index 2.
        QTest::newRow("index as a whole real")
            << QVariant(2.0) << QVariant() << int(ThemeMode::dark);
        QTest::newRow("only isDark true") << QVariant() << QVariant(true) << int(ThemeMode::dark);
        QTest::newRow("only isDark false")
            << QVariant() << QVariant(false) << int(ThemeMode::light);
        // The modes end at 2, so 3 is ignored and the choice falls to isDark, just as if no index
        // were stored.
        QTest::newRow("index out of range, isDark")
            << QVariant(3) << QVariant(true) << int(ThemeMode::dark);
        // With the index rejected and no isDark to fall back on, the result is the default,
        // system.
        QTest::newRow("negative index, no isDark")
            << QVariant(-1) << QVariant() << int(ThemeMode::system);
        // QVariant would convert the text "2" to the number 2, and the result would then be dark.
        // Expecting light proves that the type is checked first and the text is passed over in
        // favour of isDark.
        QTest::newRow("index as text") << QVariant("2") << QVariant(false) << int(ThemeMode::light);
        // The same rule for isDark: toBool() would turn the text "true" into true, yet a value
        // that is not a bool counts as absent, which leaves system.
        QTest::newRow("isDark as text") << QVariant() << QVariant("true") << int(ThemeMode::system);
    }

    void storedMode() {
        QFETCH(QVariant, index);
        QFETCH(QVariant, isDark);
        QFETCH(int, mode);
        QCOMPARE(int(themeModeFromPreferences(index, isDark)), mode);
    }

    void themeStoredAndRestored() {
        {
            // The inner block destroys this cubit before the second one is made, so nothing but
            // the stored file can carry the mode across.
            ThemeCubit cubit;
            QCOMPARE(cubit.mode(), ThemeMode::system);
            QSignalSpy modeChanged(&cubit, &ThemeCubit::themeModeChanged);
            // The int overload reports whether the number was a known mode. It is the one a caller
            // with a plain number uses, so it has to check the range.
            QVERIFY(cubit.updateTheme(int(ThemeMode::dark)));
            QCOMPARE(modeChanged.count(), 1);
            QVERIFY(cubit.isDark());
            // Both preferences are written together, the index as 2 and isDark as true, so that a
            // reader of either one gets the same theme.
            QCOMPARE(CacheHelper::getData(prefs::themeModeIndex).toInt(), 2);
            QCOMPARE(CacheHelper::getData(prefs::isDark), QVariant(true));
            // The same mode again publishes nothing.
            cubit.updateTheme(ThemeMode::dark);
            QCOMPARE(modeChanged.count(), 1);
        }
        // A restart reads the mode back.
        CacheHelper::initAt(prefsPath());
        // The cubit takes its mode from the cache when it is constructed, so the cache has to be
        // loaded again before this line.
        ThemeCubit restarted;
        QCOMPARE(restarted.mode(), ThemeMode::dark);

        restarted.updateTheme(ThemeMode::system);
        QCOMPARE(CacheHelper::getData(prefs::themeModeIndex).toInt(), 0);
        // System mode has no fixed light or dark answer, so the stored isDark must be removed. If
        // the old true stayed behind, a reader that looks at isDark alone would go on showing the
        // dark theme.
        QVERIFY(!CacheHelper::getData(prefs::isDark).isValid());
        // 7 is no mode: the call returns false and the mode set before stays in force.
        QVERIFY(!restarted.updateTheme(7));
        QCOMPARE(restarted.mode(), ThemeMode::system);
    }

    void systemModeFollowsThePlatform() {
        ThemeCubit cubit;
        cubit.updateTheme(ThemeMode::system);
        // The spy is attached after the mode is set, so it counts just the changes made below.
        QSignalSpy darkChanged(&cubit, &ThemeCubit::isDarkChanged);
        cubit.setPlatformDark(true);
        QVERIFY(cubit.isDark());
        QCOMPARE(darkChanged.count(), 1);
        // Leaving system mode while the platform is dark turns isDark from true to false, which is
        // the second signal.
        cubit.updateTheme(ThemeMode::light);
        QVERIFY(!cubit.isDark());
        cubit.setPlatformDark(false);
        // Still 2: with light chosen outright, the platform's change does not alter isDark, so
        // nothing is signalled.
        QCOMPARE(darkChanged.count(), 2);
        // The platform's theme can be judged from its window colour: a near-black grey such as
        // #1e1e1e counts as dark and a near-white one such as #efefef does not.
        QVERIFY(isDarkWindowColor(QColor("#1e1e1e")));
        QVERIFY(!isDarkWindowColor(QColor("#efefef")));
    }

    void palettes() {
        const auto& light = AppColorScheme::light();
        const auto& dark = AppColorScheme::dark();
        QCOMPARE(light.primary, QColor("#3F1754"));
        QCOMPARE(dark.primary, QColor("#870288"));
        // QColor reports alpha in steps of 1/255, so the opacity is rounded the same way here:
        // 0.12 * 255 = 30.6 gives 31, and 0.10 * 255 = 25.5 on the next line gives 26.
        QCOMPARE(light.amberSelection.alpha(), qRound(0.12 * 255));
        QCOMPARE(light.faintBorder.alpha(), qRound(0.10 * 255));
        QCOMPARE(dark.faintBorder, QColor("#BCA7C7"));
        QCOMPARE(dark.warningSoft, QColor("#FFEA00"));
        // Both ends of the blend must equal the schemes exactly, with no rounding left over,
        // because a finished theme change is compared with the scheme itself.
        QCOMPARE(AppColors::lerp(light, dark, 0), light);
        QCOMPARE(AppColors::lerp(light, dark, 1), dark);
        const auto half = AppColors::lerp(light, dark, 0.5);
        // The red of surface goes from 0xFF (255) to 0x1C (28). Halfway is 141.5, and the added 1
        // makes the integer division round up: 284 / 2 = 142.
        QCOMPARE(half.surface.red(), (0xFF + 0x1C + 1) / 2);
        QCOMPARE(half.highlight, light.highlight); // the same in both themes
    }

    // Text and the colour behind it, in both themes: WCAG's 4.5:1 for normal
    // text. A pair is named "text on background".
    void textIsReadable_data() {
        // Twelve pairs in two themes make 24 rows. The theme is part of each row's name, so a
        // failure tells which scheme to adjust.
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        for (const bool dark : {false, true}) {
            const AppColors& c = dark ? AppColorScheme::dark() : AppColorScheme::light();
            const QString theme = dark ? QStringLiteral("dark ") : QStringLiteral("light ");
            // The accent used for text is asked from the palette and not read from the scheme, so
            // the test measures the colour that accentTextOf() picks for this theme.
            const QColor accent = AppPalette::accentTextOf(c, dark);
            // The selected settings tile: the primary colour at 6 % over the page.
            QColor tint = c.primary;
            tint.setAlphaF(0.06f);
            // Mixes each channel as 94 % page and 6 % primary. Over a white page the light
            // primary's red of 63 would give 0.94 * 255 + 0.06 * 63 = 243.48, stored as 243.
            // Passing through rgb() rounds the channels to 8 bits, so the contrast is measured on
            // a colour a screen can show.
            const QColor selectedTile = QColor::fromRgb(
                QColor::fromRgbF(c.background.redF() * 0.94f + tint.redF() * 0.06f,
                                 c.background.greenF() * 0.94f + tint.greenF() * 0.06f,
                                 c.background.blueF() * 0.94f + tint.blueF() * 0.06f)
                    .rgb());
            const QList<std::tuple<const char*, QColor, QColor>> pairs = {
                {"strong text on page", c.strongText, c.background},
                {"strong text on card", c.strongText, c.surface},
                {"soft text on page", c.softIcon, c.background},
                {"soft text on card", c.softIcon, c.surface},
                {"muted text on page", c.muted, c.background},
                {"muted text on card", c.muted, c.surface},
                {"accent text on page", accent, c.background},
                {"accent text on card", accent, c.surface},
                {"selected tile label", accent, selectedTile},
                {"sidebar label", AppPalette::sidebarMuted(), c.sidebar},
                {"sidebar title", c.onHighlight, c.sidebar},
                {"selected category", c.onHighlight, c.highlight},
            };
            // newRow() copies the name it is given, so the temporary string behind qPrintable()
            // may end with the statement.
            for (const auto& [name, text, background] : pairs)
                QTest::newRow(qPrintable(theme + QLatin1String(name))) << text << background;
        }
    }
    void textIsReadable() {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        const double ratio = contrastRatio(text, background);
        // The unrounded ratio is compared and the message rounds to two decimals, so a ratio of
        // 4.497 fails although it prints as 4.50:1.
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                              .arg(text.name(), background.name())
                                              .arg(ratio, 0, 'f', 2)));
    }

    void contrastRatios() {
        // WCAG divides the lighter luminance plus 0.05 by the darker plus 0.05: white on black
        // gives 1.05 / 0.05 = 21, the largest ratio possible, and two equal colours give 1, the
        // smallest.
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrastRatio(Qt::white, Qt::white), 1.0);
        // The order does not matter; a translucent text is laid over its page.
        QVERIFY(qAbs(contrastRatio(QColor("#767676"), Qt::white) - 4.54) < 0.01);
        QVERIFY(qAbs(contrastRatio(Qt::white, QColor("#767676")) - 4.54) < 0.01);
        // Fully transparent black laid over white is white, so the ratio is 1. Ignoring the alpha
        // would report 21 for a text nobody can see.
        QCOMPARE(contrastRatio(QColor(0, 0, 0, 0), Qt::white), 1.0);
    }

    void paletteBlendsToTheNewTheme() {
        AppPalette palette;
        // A new palette begins in the light scheme, which is what makes the change to dark below a
        // real blend.
        QCOMPARE(palette.current(), AppColorScheme::light());
        QSignalSpy colors(&palette, &AppPalette::colorsChanged);
        palette.setDark(true);
        QVERIFY(palette.isDark());
        // The blend needs a running event loop to advance. This macro processes events while it
        // polls and gives up after two seconds; a plain QCOMPARE here would still see a colour at
        // or near the light scheme.
        QTRY_COMPARE_WITH_TIMEOUT(palette.current(), AppColorScheme::dark(), 2000);
        // A jump straight to the dark scheme could reach the same end with a single signal, so the
        // count is what shows that there were steps between.
        QVERIFY(colors.count() > 1); // blended through intermediate colours
        // The second argument turns the blend off. The new colours have to be in place when the
        // call returns, which is why the next line compares without waiting.
        palette.setDark(false, false);
        QCOMPARE(palette.current(), AppColorScheme::light());
        const auto curve = AppPalette::themeCurve();
        // cubic-bezier(0.4, 0, 0.2, 1): a gentle start, most of the change
        // in the middle, a long settle.
        QVERIFY(curve.valueForProgress(0.1) < 0.05);
        // Halfway through the time the curve's own parameter t is about 0.693, and with these
        // control points the value is 3t² - 2t³, about 0.776. A linear curve would give 0.5.
        QVERIFY(qAbs(curve.valueForProgress(0.5) - 0.7755) < 0.01);
    }

    void languageSwitch() {
        // init() left the cache empty, so this is the default language.
        QCOMPARE(LanguageManager::getAppLang(), QStringLiteral("en"));
        // The manager is handed its starting language, so the stored code has to be read first
        // with getAppLang().
        LanguageManager language(LanguageManager::getAppLang());
        QCOMPARE(language.fontFamily(), QStringLiteral("FrauncesRegular"));
        QSignalSpy changed(&language, &LanguageManager::langChanged);
        QVERIFY(language.changeAppLang(LanguageType::arabic));
        QCOMPARE(changed.count(), 1);
        QVERIFY(language.isAr());
        QCOMPARE(language.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(language.fontFamily(), QStringLiteral("IBMPlexSansArabic"));
        // The direction is also set on the application, which is state of the whole process and is
        // not reset by init().
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(CacheHelper::getData(prefs::lang).toString(), QStringLiteral("ar"));
        // After a restart the app starts in Arabic.
        CacheHelper::initAt(prefsPath());
        QCOMPARE(LanguageManager::getAppLang(), QStringLiteral("ar"));

        // The expected warning has to be announced before the call that prints it. Qt Test also
        // fails the test if the message does not come, so the exact wording is part of the check.
        QTest::ignoreMessage(QtWarningMsg, "LanguageManager: unsupported language fr");
        QVERIFY(!language.changeAppLang(QStringLiteral("fr")));
        // A refused language must leave both the running language and the stored one alone;
        // otherwise the next start would read a code the app cannot show.
        QCOMPARE(language.lang(), QStringLiteral("ar"));
        QCOMPARE(CacheHelper::getData(prefs::lang).toString(), QStringLiteral("ar"));
        // Besides checking the way back, this returns the application to left-to-right for the
        // tests that run after it.
        language.changeAppLang(QStringLiteral("en"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        // An unexpected stored code starts in English.
        CacheHelper::saveData(prefs::lang, QStringLiteral("xx"));
        QCOMPARE(LanguageManager::getAppLang(), QStringLiteral("en"));
    }

    void translationFilesHoldEveryKey() {
        Translations translations;
        // loadFolder() returns a list of problems, so an empty list means that every file was read
        // without complaint.
        QCOMPARE(translations.loadFolder(translationsDir()), QStringList());
        QStringList missing;
        for (const auto& lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const auto& key : describedKeys) {
                // contains() is asked and not lookup(), because lookup() falls back to English and
                // then to the key itself, which would hide a key missing from the Arabic file. The
                // misses are collected so that one run names them all.
                if (!translations.contains(lang, key))
                    missing.append(lang + ":" + key);
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        auto en = translations.keys("en");
        auto ar = translations.keys("ar");
        en.sort();
        ar.sort();
        // Sorted first because the order of keys does not matter. The comparison goes further than
        // the list above: a key added to just one of the two files fails here even if
        // describedKeys does not have it.
        QCOMPARE(en, ar);
        // Real Arabic texts, not copies of the English ones.
        int arabic = 0;
        // A key whose Arabic text is missing comes back in English through the fallback and is not
        // counted, so this also catches gaps.
        for (const auto& key : describedKeys)
            arabic += hasArabicLetter(translations.lookup("ar", key)) ? 1 : 0;
        // Up to three texts may do without Arabic letters. The failure message is the number of
        // keys that did have them.
        QVERIFY2(arabic >= describedKeys.size() - 3, qPrintable(QString::number(arabic)));
    }

    // Words the views show come from the translation files: a view that
    // writes English into a text, title, label, tooltip or hint, or into a
    // dialog or toast it opens, shows English in the Arabic app too.
    void viewTextsAreTranslated() {
        const QDir app(appDir());
        // The quote must follow the colon directly, so a property set from a call on Tr does not
        // match. Group 2 is the literal's content.
        static const QRegularExpression property(QStringLiteral(
            "\\b(text|title|subtitle|label|tooltip|placeholderText|actionText|message|hint)\\s*:\\s*\"([^\"]*)\""));
        // Group 2 takes the arguments up to the first closing parenthesis, which may be the one
        // that ends a call on Tr inside them.
        static const QRegularExpression opened(QStringLiteral(
            "\\b(showAlertDialog|showCustomToast|showToast)\\s*\\(([^)]*)"));
        static const QRegularExpression literal(QStringLiteral("\"([^\"]*)\""));
        // Ends at the key's closing quote and asks for no parenthesis after it, because the
        // arguments captured above stop just before the first one.
        static const QRegularExpression translated(QStringLiteral("\\bTr\\.\\w+\\(\\s*\"[^\"]*\""));
        // Two Latin letters in a row make a word, so numbers, symbols and single letters such as
        // an "x" on a button are passed over.
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        // A translation key or another identifier compared in passing.
        static const QRegularExpression key(QStringLiteral("^[a-z][a-z0-9_.]*$"));
        // Not words of the interface: the product's name, an address prefix,
        // a key sequence, and the sample links of the onboarding cards.
        const auto allowed = [](const QString& file, const QString& text) {
            // The product's name has to be the whole text; a sentence that contains it is still
            // reported. The cards file is exempt as a whole, whatever its texts say.
            return text == QLatin1String("Brinka") || text.startsWith(QLatin1String("https://")) ||
                   text.contains(QStringLiteral("Shift +")) ||
                   file.endsWith(QLatin1String("OverlapedCards.qml"));
        };
        QStringList found;
        int scanned = 0;
        QDirIterator files(app.path(), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            ++scanned;
            QFile file(path);
            // QVERIFY leaves the test on failure, so a view that cannot be read is an error and is
            // not skipped.
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (qsizetype n = 0; n < lines.size(); ++n) {
                const QString line = lines[n].trimmed();
                // Object names identify items and are not shown, so the whole line is left out,
                // along with comment lines. The line was trimmed first, so indented comments are
                // recognised too.
                if (line.startsWith(QLatin1String("//")) || line.contains(QLatin1String("objectName")))
                    continue;
                QStringList texts;
                // A single line can set several properties, so every match on it is collected.
                for (auto m = property.globalMatch(line); m.hasNext();)
                    texts << m.next().captured(2);
                for (auto m = opened.globalMatch(line); m.hasNext();) {
                    // Keys given to Tr are not texts.
                    const QString arguments =
                        QString(m.next().captured(2)).remove(translated);
                    // What is left after the Tr calls are cut out is searched for literals, and
                    // each one found is a text the user would see.
                    for (auto l = literal.globalMatch(arguments); l.hasNext();)
                        texts << l.next().captured(1);
                }
                for (const QString& text : texts) {
                    // Three filters in turn: "12 %" has no word, "save" has the form of a key, and
                    // what remains may still be on the allowed list. "Save changes" has a capital
                    // and a space, so it is no key and is reported with its file and line.
                    if (word.match(text).hasMatch() && !key.match(text).hasMatch() &&
                        !allowed(path, text))
                        found << app.relativeFilePath(path) + u':' + QString::number(n + 1) +
                                     QStringLiteral(": ") + text;
                }
            }
        }
        // If the folder were wrong, no file would be scanned and the list of findings would be
        // empty, so the test would pass without having checked anything.
        QVERIFY2(scanned > 100, qPrintable(app.path())); // the views were read
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void lookup() {
        Translations translations;
        // loadLanguage() returns the error text, and an empty string means success.
        QCOMPARE(translations.loadLanguage("en",
                                           R"({"hello":"Hello","count":"{} of {}","only_en":"E"})"),
                 QString());
        QCOMPARE(translations.loadLanguage("ar", R"({"hello":"مرحبا","count":"{} من {}"})"),
                 QString());
        QCOMPARE(translations.lookup("ar", "hello"), QStringLiteral("مرحبا"));
        QCOMPARE(translations.lookup("ar", "only_en"), QStringLiteral("E")); // English fallback
        // A key that no language has is returned as it is, so a gap shows up on screen as the key
        // and not as an empty label.
        QCOMPARE(translations.lookup("ar", "missing_key"), QStringLiteral("missing_key"));
        // Arguments fill the {} places from left to right: 3 takes the first and 10 the second.
        QCOMPARE(translations.lookup("en", "count", {3, 10}), QStringLiteral("3 of 10"));
        // One argument for two places: the first becomes the text "{}" and the second stays
        // unfilled.
        QCOMPARE(translations.lookup("en", "count", {"{}"}), QStringLiteral("{} of {}"));
        // Arguments without a place to go are dropped and the text is unchanged.
        QCOMPARE(translations.lookup("en", "hello", {1}), QStringLiteral("Hello"));
        // Bad files are reported, not half-read silently.
        QVERIFY(!translations.loadLanguage("en", "[1,2]").isEmpty());
        QVERIFY(!translations.loadLanguage("en", "{oops").isEmpty());
        // A value that is not text is reported under its key, while the valid entries of the same
        // file are still loaded, as the next line shows with "a".
        QVERIFY(translations.loadLanguage("en", R"({"a":"A","b":3})").contains("b"));
        QCOMPARE(translations.lookup("en", "a"), QStringLiteral("A"));
    }

    // Looping animations run only while the app is active and the user has
    // not asked for reduced motion; the wish is stored and read back.
    void motionFollowsTheAppAndThePreference() {
        Motion motion;
        // The state is set by hand so that the result does not depend on whether the test process
        // has the focus.
        motion.setApplicationState(Qt::ApplicationActive);
        QVERIFY(!motion.reduceMotion());
        QVERIFY(motion.loopsRunning());
        QSignalSpy loops(&motion, &Motion::loopsRunningChanged);
        QSignalSpy reduce(&motion, &Motion::reduceMotionChanged);

        motion.setApplicationState(Qt::ApplicationInactive);
        QVERIFY(!motion.loopsRunning());
        motion.setApplicationState(Qt::ApplicationHidden);
        // Inactive and then hidden are two changes of state but one change of loopsRunning, and
        // the signal follows the value.
        QCOMPARE(loops.size(), 1);

        motion.setReduceMotion(true);
        QCOMPARE(reduce.size(), 1);
        QCOMPARE(loops.size(), 1); // already stopped
        QCOMPARE(CacheHelper::getData(prefs::reduceMotion), QVariant(true));
        motion.setApplicationState(Qt::ApplicationActive);
        // Both conditions have to hold. The app is active again, but the wish for reduced motion
        // still keeps the loops stopped, so no signal is sent either.
        QVERIFY(!motion.loopsRunning());
        QCOMPARE(loops.size(), 1);

        // A second instance stands for a restart: it reads the wish from the cache when it is
        // constructed.
        Motion restarted;
        QVERIFY(restarted.reduceMotion());
        restarted.setApplicationState(Qt::ApplicationActive);
        QVERIFY(!restarted.loopsRunning());
        restarted.setReduceMotion(false);
        // The app was already active, so lifting the wish starts the loops at once, without
        // another change of state.
        QVERIFY(restarted.loopsRunning());
        // Turning the wish off stores false and does not remove the entry.
        QCOMPARE(CacheHelper::getData(prefs::reduceMotion), QVariant(false));
    }

    // The backend client's fixed sentences reach the user in the language
    // shown; the backend's own texts are left as they came.
    void failureMessagesAreTranslated() {
        Translations translations;
        QVERIFY(translations.loadFolder(translationsDir()).isEmpty());
        const auto& handler = SupabaseErrorHandler::instance();
        // Each error is given a different detail. The messages must still be fixed sentences,
        // since they are compared below with the text in the English file.
        const QStringList fixed{
            handler.handleSocketError(SocketException(QStringLiteral("refused"))).message,
            handler.handleTimeoutError(TimeoutException(QStringLiteral("slow"))).message,
            handler.handleUnexpectedError(QStringLiteral("boom")).message,
        };
        for (const QString& message : fixed) {
            // The key is found from the sentence itself, so the wording in the error handler and
            // in the English file has to be changed together. The comparison two lines below fails
            // if they drift apart.
            const QString key = SupabaseErrorHandler::messageKey(message);
            QVERIFY2(!key.isEmpty(), qPrintable(message));
            QCOMPARE(translations.lookup("en", key), message);
            const QString arabic = translations.lookup("ar", key);
            // lookup() does not report a missing text. Getting the key back means that no language
            // has it, and getting the English message back means that the Arabic file lacks it, so
            // both are ruled out.
            QVERIFY2(arabic != key && arabic != message, qPrintable(message));
        }
        // A text that came from the backend has no key, and the empty result tells the caller to
        // show it as it is.
        QCOMPARE(SupabaseErrorHandler::messageKey(QStringLiteral("duplicate key value")),
                 QString());
    }

    // The decorations rest once the user has given no input for the rest
    // period and wake at the next input, whatever its kind; work under way
    // (progress) keeps moving. The clock is the test's own.
    void motionRestsWithoutInput() {
        using namespace std::chrono_literals;
        std::chrono::milliseconds now = 0ms;
        // The clock reads now through a reference, so changing the variable moves time on for
        // Motion. now is declared first and therefore outlives the object that reads it.
        Motion motion(nullptr, 10s, [&now] { return now; });
        motion.setApplicationState(Qt::ApplicationActive);
        QSignalSpy loops(&motion, &Motion::loopsRunningChanged);
        QSignalSpy progress(&motion, &Motion::progressRunningChanged);

        now = 9999ms;
        // checkRest() is called directly, so no real time has to pass. At 9999 ms one millisecond
        // of the 10 s period is left.
        motion.checkRest();
        QVERIFY(motion.loopsRunning());
        // Input near the end of the period starts it again.
        QWindow window;
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent() delivers at once, so the window need not be shown and no event loop has to
        // run. Motion is not told about this window, so it has to notice input to any window of
        // the app.
        QCoreApplication::sendEvent(&window, &move);
        // The move came at 9999 ms, so 9999 ms have passed since then. Counted from the start, the
        // period would be long over.
        now = 19998ms;
        motion.checkRest();
        QVERIFY(motion.loopsRunning());
        // Now exactly 10000 ms have passed since the move, and reaching the period is enough to
        // rest.
        now = 19999ms;
        motion.checkRest();
        QVERIFY(motion.resting());
        QVERIFY(!motion.loopsRunning());
        // Progress shows work under way, so it must keep moving while the decorations stand still.
        QVERIFY(motion.progressRunning());
        QCOMPARE(loops.size(), 1);
        // The text cursor rests too, and blinks again on waking.
        const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
        // Qt takes a flash time of 0 as a cursor that does not blink, so a focused text field
        // causes no repaints while the app rests.
        QCOMPARE(flashTime, 0);
        QCOMPARE(progress.size(), 0);

        // Events that are not input leave it resting.
        QEvent paint(QEvent::UpdateRequest);
        // A window gets update requests when it redraws. If they counted as input, the app's own
        // drawing would keep it awake.
        QCoreApplication::sendEvent(&window, &paint);
        QVERIFY(motion.resting());

        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The events live on the stack and sendEvent() does not take ownership of them, so the
        // move from above can be sent a second time.
        const QList<QEvent*> inputs{&key, &wheel, &press, &move};
        for (QEvent* input : inputs) {
            // Twice the rest period, so the app is resting again before each kind of input,
            // whenever the last one came. Without that, one input that wakes the app would hide
            // another that does not.
            now += 20s;
            motion.checkRest();
            QVERIFY(motion.resting());
            QCoreApplication::sendEvent(&window, input);
            // The message is the event's type number, which tells which of the four inputs failed
            // to wake the app.
            QVERIFY2(motion.loopsRunning(), qPrintable(QString::number(input->type())));
            QVERIFY(QGuiApplication::styleHints()->cursorFlashTime() > 0);
        }

        // Back from the background, the user is there again.
        now += 20s;
        motion.checkRest();
        QVERIFY(motion.resting());
        // No input is sent here: becoming active again has to end the rest by itself.
        motion.setApplicationState(Qt::ApplicationInactive);
        motion.setApplicationState(Qt::ApplicationActive);
        QVERIFY(motion.loopsRunning());
    }

    // The rest timer itself brings the rest, with no test clock.
    void motionRestsByItsTimer() {
        // No clock is passed, so Motion runs on its default one, and a period of 20 ms keeps the
        // wait short.
        Motion motion(nullptr, std::chrono::milliseconds(20));
        motion.setApplicationState(Qt::ApplicationActive);
        // Processes events while it waits, which lets the timer fire. checkRest() is not called
        // here, so the rest can come from the timer alone.
        QTRY_VERIFY(motion.resting());
        QVERIFY(!motion.loopsRunning());
    }

private:
    // The same path for every test, which is why init() removes the file and why a second initAt()
    // within a test acts as a restart.
    QString prefsPath() const { return QDir(m_dir.path()).filePath("preferences.json"); }
    // One folder for the whole run, deleted with everything in it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

// Creates the application object before the tests run; the window, the style hints and the layout
// direction used above depend on it. The moc file is included below because a Q_OBJECT class
// defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestThemeLanguage)
#include "tst_theme_language.moc"
