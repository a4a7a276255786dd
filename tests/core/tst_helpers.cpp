// Shared helpers: layout breakpoints, text direction and font, the e-mail
// check, storage image addresses and the short date format.

#include "core/helpers/helpers.h"
#include "core/services/files_service/data/waiting_uploads.h"
#include "core/startup/env_loader.h"

#include <QTest>
#include <QUrl>
#include <stdexcept>

using namespace brinka;

// Compares the layout, text, e-mail, image address and date helpers with fixed expectations. Most
// checks are pairs: the _data function fills a table, and Qt Test runs its partner once per row,
// which fetches the columns by name. Two pieces of process-wide state tie the functions together,
// the loaded environment and the default locale, so their order and clean-up matter.
class TestHelpers : public QObject {
    Q_OBJECT

private slots:
    // Declared first because Qt Test runs the slots in declaration order, and fileUrlFromSupabase
    // further down loads an environment that stays set for the rest of the process.
    void fileUrlBeforeEnvironmentThrows();

    void breakpoints_data();
    void breakpoints();
    void textDirection_data();
    void textDirection();
    void fontFamily_data();
    void fontFamily();
    void emailCheck_data();
    void emailCheck();
    void fileUrlFromSupabase_data();
    void fileUrlFromSupabase();
    void shortDate_data();
    void shortDate();
    void shortDateUsesDefaultLocale();
    void dateAtTime();
};

// Asking for a storage address before any environment is loaded has to raise std::logic_error. The
// skip covers runs where functions are named on the command line in another order, since the state
// under test is then already gone.
void TestHelpers::fileUrlBeforeEnvironmentThrows() {
    if (AppEnv::isLoaded())
        QSKIP("the environment was set by an earlier test function");
    QVERIFY_THROWS_EXCEPTION(
        std::logic_error,
        (void)Helpers::getFileUrlFromSupabase(QStringLiteral("items"), QStringLiteral("u1/a.png")));
}

// The rows sit on both sides of each width where a result changes: 600, 800, 900, 1100, 1200, 1350
// and 1500. A limit belongs to the upper range, so 599 gives two grid columns and 600 gives three.
// The value types must match the column types exactly, hence 0.0 and not 0 for a width.
void TestHelpers::breakpoints_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("mobile");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("gridCount");
    QTest::addColumn<double>("gridRatio");
    QTest::addColumn<bool>("desktopLayout"); // the home page's switch, by available width

    QTest::newRow("0") << 0.0 << true << false << 2 << 1.1 << false;
    QTest::newRow("599") << 599.0 << true << false << 2 << 1.1 << false;
    // Widths are compared without rounding: 599.5 rounded to 600 would already give three columns.
    // The 799.9 row does the same for the mobile limit.
    QTest::newRow("599.5") << 599.5 << true << false << 2 << 1.1 << false;
    QTest::newRow("600") << 600.0 << true << false << 3 << 1.0 << false;
    QTest::newRow("799") << 799.0 << true << false << 3 << 1.0 << false;
    QTest::newRow("799.9") << 799.9 << true << false << 3 << 1.0 << false;
    QTest::newRow("800") << 800.0 << false << false << 3 << 1.0 << false;
    QTest::newRow("899") << 899.0 << false << false << 3 << 1.0 << false;
    // The home page switches to its desktop layout at 900, while isDesktop stays false until 1200.
    // From 900 to 1199 a width is therefore neither mobile nor desktop, yet shows the desktop
    // layout.
    QTest::newRow("900") << 900.0 << false << false << 3 << 1.0 << true;
    QTest::newRow("1099") << 1099.0 << false << false << 3 << 1.0 << true;
    QTest::newRow("1100") << 1100.0 << false << false << 4 << 0.85 << true;
    QTest::newRow("1199") << 1199.0 << false << false << 4 << 0.85 << true;
    QTest::newRow("1200") << 1200.0 << false << true << 4 << 0.85 << true;
    QTest::newRow("1349") << 1349.0 << false << true << 4 << 0.85 << true;
    QTest::newRow("1350") << 1350.0 << false << true << 5 << 0.9 << true;
    QTest::newRow("1499") << 1499.0 << false << true << 5 << 0.9 << true;
    QTest::newRow("1500") << 1500.0 << false << true << 6 << 1.0 << true;
    QTest::newRow("2560") << 2560.0 << false << true << 6 << 1.0 << true;
}

void TestHelpers::breakpoints() {
    QFETCH(double, width);
    QFETCH(bool, mobile);
    QFETCH(bool, desktop);
    QFETCH(int, gridCount);
    QFETCH(double, gridRatio);
    QFETCH(bool, desktopLayout);

    QCOMPARE(AppResponsive::isMobile(width), mobile);
    QCOMPARE(AppResponsive::isDesktop(width), desktop);
    QCOMPARE(AppResponsive::getGridItemsCount(width), gridCount);
    // For doubles QCOMPARE accepts a tiny relative difference, so ratios such as 0.85 need not
    // match bit for bit.
    QCOMPARE(AppResponsive::getGridChildAspectRatio(width), gridRatio);
    QCOMPARE(AppResponsive::showsDesktopLayout(width), desktopLayout);
}

void TestHelpers::textDirection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtl");

    // Puts one UTF-16 unit in front of a Latin "x". The expected direction must come from that
    // first unit: for U+0590 the result is right to left although the only letter after it is
    // Latin.
    const auto unit = [](char16_t c, const char* rest = "x") {
        return QString(QChar(c)) + QString::fromUtf8(rest);
    };
    QTest::newRow("empty") << "" << false;
    QTest::newRow("spaces only") << "   " << false;
    QTest::newRow("Arabic word") << "مرحبا" << true;
    QTest::newRow("Arabic after two spaces") << "  مرحبا" << true;
    QTest::newRow("Arabic after tab and line break") << "\t\nمرحبا" << true;
    QTest::newRow("Arabic after no-break space") << "\u00a0مرحبا" << true;
    // Only leading white space is skipped; the first other character decides. A digit or an emoji
    // therefore means left to right even with Arabic behind it, unlike a first-strong rule, which
    // would pass over both and reach the Arabic.
    QTest::newRow("Arabic after a digit and a space") << "1 مرحبا" << false;
    QTest::newRow("Latin then Arabic") << "Hello مرحبا" << false;
    QTest::newRow("Hebrew") << "שלום" << true;
    QTest::newRow("Latin") << "Hello" << false;
    QTest::newRow("emoji then Arabic") << "😀 مرحبا" << false;
    // From here on the rows mark the edges of the right-to-left ranges: U+0590 to U+07BF, U+08A0
    // to U+08FF, U+FB50 to U+FDFF and U+FE70 to U+FEFF. Each range is tried at its first and last
    // unit and at the neighbours outside, so an edge moved by one fails a row.
    QTest::newRow("U+058F below Hebrew") << unit(0x058F) << false;
    QTest::newRow("U+0590 Hebrew start") << unit(0x0590) << true;
    QTest::newRow("U+07BF Thaana end") << unit(0x07BF) << true;
    QTest::newRow("U+07C0 after Thaana") << unit(0x07C0) << false;
    QTest::newRow("U+089F before Arabic Extended-A") << unit(0x089F) << false;
    QTest::newRow("U+08A0 Arabic Extended-A") << unit(0x08A0) << true;
    QTest::newRow("U+08FF") << unit(0x08FF) << true;
    QTest::newRow("U+0900 Devanagari") << unit(0x0900) << false;
    QTest::newRow("U+FB4F before presentation forms A") << unit(0xFB4F) << false;
    QTest::newRow("U+FB50 presentation forms A start") << unit(0xFB50) << true;
    QTest::newRow("U+FDFF presentation forms A end") << unit(0xFDFF) << true;
    QTest::newRow("U+FE00 variation selector") << unit(0xFE00) << false;
    QTest::newRow("U+FE6F") << unit(0xFE6F) << false;
    QTest::newRow("U+FE70 presentation forms B start") << unit(0xFE70) << true;
    QTest::newRow("U+FEFF presentation forms B end") << unit(0xFEFF) << true;
    QTest::newRow("U+FF00") << unit(0xFF00) << false;
}

void TestHelpers::textDirection() {
    QFETCH(QString, text);
    QFETCH(bool, rtl);
    QCOMPARE(Helpers::getTextDirection(text), rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

// The font follows the same first-character rule as the direction: the leading space in the Arabic
// row is skipped, the digit in the last row is not. Hebrew shares the Arabic family, and empty
// text falls back to the Latin one.
void TestHelpers::fontFamily_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");

    QTest::newRow("Arabic") << " مجموعة"
                            << "IBMPlexSansArabic";
    QTest::newRow("Hebrew") << "שלום"
                            << "IBMPlexSansArabic";
    QTest::newRow("Latin") << "Reading list"
                           << "FrauncesRegular";
    QTest::newRow("empty") << ""
                           << "FrauncesRegular";
    QTest::newRow("digit first") << "2 مجموعة"
                                 << "FrauncesRegular";
}

void TestHelpers::fontFamily() {
    QFETCH(QString, text);
    QFETCH(QString, family);
    QCOMPARE(Helpers::getFontFamilyForText(text), family);
}

// The rows describe a narrow form: a local part of at least one character, an at sign, then a host
// of letters and dots whose last label has two letters or more. Spaces are accepted before the at
// sign but not at the end.
void TestHelpers::emailCheck_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("two-letter top-level domain") << "ann@mail.io" << true;
    QTest::newRow("plain") << "ann@example.com" << true;
    QTest::newRow("country code after generic suffix") << "ann@example.co.uk" << true;
    QTest::newRow("space in local part") << "ann smith@example.com" << true;
    QTest::newRow("upper case") << "ANN@EXAMPLE.COM" << true;
    QTest::newRow("one-letter top-level domain") << "ann@example.c" << false;
    QTest::newRow("hyphen in host") << "ann@my-mail.com" << false;
    QTest::newRow("hyphen in top-level domain") << "ann@mail.c-om" << false;
    QTest::newRow("digit in top-level domain") << "ann@example.c0m" << false;
    QTest::newRow("digit in host") << "ann@mail2.com" << false;
    QTest::newRow("empty local part") << "@example.com" << false;
    QTest::newRow("no at sign") << "ann.example.com" << false;
    QTest::newRow("no dot after at") << "ann@example" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("trailing space") << "ann@example.com " << false;
    // A regular expression closed with a plain $ also matches just before a final line break, so
    // this row fails if the pattern is anchored that way.
    QTest::newRow("trailing line break") << "ann@example.com\n" << false;
    QTest::newRow("line break in local part") << "a\nnn@example.com" << false;
}

void TestHelpers::emailCheck() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(AppRegex::isEmailValid(text), valid);
}

// A path takes one of three ways: a relative one is joined to the project address, the bucket and
// a quality setting; a web address or a waiting image comes back as it was; any other scheme gives
// an empty string.
void TestHelpers::fileUrlFromSupabase_data() {
    QTest::addColumn<QString>("projectUrl"); // SUPABASE_URL in the loaded environment
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("items path") << "https://abc.supabase.co"
                                << "items"
                                << "u1/2026-03-05/1-000042.png"
                                << "https://abc.supabase.co/storage/v1/object/public/items/"
                                   "u1/2026-03-05/1-000042.png?quality=75";
    QTest::newRow("avatars path") << "http://127.0.0.1:54321"
                                  << "avatars"
                                  << "u1/a.jpg"
                                  << "http://127.0.0.1:54321/storage/v1/object/public/avatars/"
                                     "u1/a.jpg?quality=75";
    // The slash at the end of the project address must not be doubled before "storage".
    QTest::newRow("project address with trailing slash")
        << "https://abc.supabase.co/"
        << "items"
        << "u1/a.png"
        << "https://abc.supabase.co/storage/v1/object/public/items/u1/a.png?quality=75";
    // A full web address keeps its own query and gets no quality setting; project address and
    // bucket play no part.
    QTest::newRow("https address unchanged") << "https://abc.supabase.co"
                                             << "items"
                                             << "https://cdn.example/a.png?x=1"
                                             << "https://cdn.example/a.png?x=1";
    QTest::newRow("http address unchanged") << "https://abc.supabase.co"
                                            << "avatars"
                                            << "http://cdn.example/a.png"
                                            << "http://cdn.example/a.png";
    // The scheme is recognised in either case, and the text is returned with its capitals, not
    // normalised.
    QTest::newRow("scheme in capitals unchanged") << "https://abc.supabase.co"
                                                  << "items"
                                                  << "HTTPS://cdn.example/a.png"
                                                  << "HTTPS://cdn.example/a.png";
    // An image kept on this device until it is stored is drawn from there.
    const QString waiting =
        QUrl::fromLocalFile(waiting_uploads::folder() + QStringLiteral("/a.png")).toString();
    QTest::newRow("image waiting to be stored") << "https://abc.supabase.co"
                                                << "items" << waiting << waiting;
    // Any other address in the account's rows shows as no image.
    const QList<std::pair<const char*, QString>> refused{
        {"a file elsewhere on this disk", QStringLiteral("file:///etc/passwd")},
        {"file in capitals", QStringLiteral("FILE:///home/user/.ssh/id_rsa")},
        {"next to the waiting images",
         QUrl::fromLocalFile(waiting_uploads::folder() + QStringLiteral("/../brinka.sqlite"))
             .toString()},
        {"resource", QStringLiteral("qrc:/brinka/.env")},
        {"data", QStringLiteral("data:image/png;base64,iVBORw0KGgo=")},
        {"script", QStringLiteral("javascript:alert(1)")},
        {"other scheme", QStringLiteral("ftp://cdn.example/a.png")},
        {"http-like scheme", QStringLiteral("httpx://cdn.example/a.png")},
    };
    // A refused address must come back empty, not be joined to the bucket as if it were relative.
    // Two rows rule out plain prefix checks: "httpx" begins with "http", and the path with "/../"
    // begins with the waiting folder but leads out of it.
    for (const auto& [name, path] : refused)
        QTest::newRow(name) << "https://abc.supabase.co"
                            << "items" << path << QString();
}

void TestHelpers::fileUrlFromSupabase() {
    QFETCH(QString, projectUrl);
    QFETCH(QString, bucket);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    // Each row replaces the whole environment, so the project address never carries over from the
    // row before.
    AppEnv::set(EnvFile{QStringLiteral("test.env"),
                        {{QStringLiteral("SUPABASE_URL"), projectUrl},
                         {QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("k")}}});
    QCOMPARE(Helpers::getFileUrlFromSupabase(bucket, path), expected);
}

// The day is padded to two digits and the year is written with four; the time of day leaves no
// trace, even at 23:59 or midnight.
void TestHelpers::shortDate_data() {
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single-digit day")
        << QDateTime(QDate(2026, 3, 5), QTime(10, 0)) << "05 Mar 2026";
    QTest::newRow("end of year") << QDateTime(QDate(2026, 12, 31), QTime(23, 59)) << "31 Dec 2026";
    QTest::newRow("September") << QDateTime(QDate(2025, 9, 1), QTime(0, 0)) << "01 Sep 2025";
}

void TestHelpers::shortDate() {
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    // The locale is passed in, so the month names do not depend on the machine's settings.
    QCOMPARE(Helpers::toddMMMyy(date, QLocale(QLocale::English, QLocale::UnitedStates)), expected);
}

void TestHelpers::dateAtTime() {
    const QDateTime date(QDate(2026, 3, 5), QTime(14, 7));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The expected time comes from the same QLocale call, as the spacing and the AM/PM mark in US
    // English depend on Qt's locale data.
    QCOMPARE(Helpers::dateAtTime(date, us),
             QStringLiteral("05 Mar 2026 at ") + us.toString(QTime(14, 7), QLocale::ShortFormat));
    // The time of day follows the locale's own format.
    const QLocale german(QLocale::German, QLocale::Germany);
    // Takes everything after the first " at ", so the German month name is not part of this check.
    QCOMPARE(Helpers::dateAtTime(date, german).section(QStringLiteral(" at "), 1),
             QStringLiteral("14:07"));
    // The language's own joining words, in their order.
    const QString time = german.toString(QTime(14, 7), QLocale::ShortFormat);
    // The two places are filled in order, the date first and then the time.
    QCOMPARE(Helpers::dateAtTime(date, german, QStringLiteral("{}، الساعة {}")),
             Helpers::toddMMMyy(date, german) + QStringLiteral("، الساعة ") + time);
    // A pattern without its two places still shows both.
    QCOMPARE(Helpers::dateAtTime(date, german, QStringLiteral("at")),
             Helpers::toddMMMyy(date, german) + u' ' + time);
}

void TestHelpers::shortDateUsesDefaultLocale() {
    // A default-constructed QLocale takes the current default, so this must come before the first
    // setDefault.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QString english = Helpers::toddMMMyy(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString french = Helpers::toddMMMyy(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    // Restored before the checks below, because a failing QCOMPARE or QVERIFY2 returns at once and
    // would leave French as the default for the functions that run later.
    QLocale::setDefault(previous);

    QCOMPARE(english, QStringLiteral("05 Mar 2026"));
    // Only day and month are compared; on failure the whole text is printed.
    QVERIFY2(french.startsWith(QStringLiteral("05 mars")), qPrintable(french));
}

// Runs on QCoreApplication, so no display is needed; the font check compares family names and
// loads no font itself.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
