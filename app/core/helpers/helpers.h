#pragma once

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

namespace brinka {

// Layout breakpoints, by window width in logical pixels.
namespace AppResponsive {
[[nodiscard]] constexpr bool isMobile(double width) {
    return width < 800;
}
[[nodiscard]] constexpr bool isDesktop(double width) {
    return width >= 1200;
}
[[nodiscard]] constexpr int getGridItemsCount(double width) {
    if (width < 600)
        return 2;
    if (width < 1100)
        return 3;
    if (width < 1350)
        return 4;
    if (width < 1500)
        return 5;
    return 6;
}
[[nodiscard]] constexpr double getGridChildAspectRatio(double width) {
    if (width < 600)
        return 1.1;
    if (width < 1100)
        return 1.0;
    if (width < 1350)
        return 0.85;
    if (width < 1500)
        return 0.9;
    return 1.0;
}
// The home page's own switch, by the width its layout gives it.
[[nodiscard]] constexpr bool showsDesktopLayout(double availableWidth) {
    return availableWidth >= 900;
}
} // namespace AppResponsive

namespace Helpers {
// A storage path as its public address; an http(s) address, and the "file:"
// address of an image waiting to be stored, as they are; "" for any other
// address. Throws std::logic_error when the environment was not loaded.
[[nodiscard]] QString getFileUrlFromSupabase(const QString& bucket, const QString& path);
// Right to left when the first non-space character is Hebrew, Arabic,
// Syriac, Thaana or an Arabic presentation form.
[[nodiscard]] Qt::LayoutDirection getTextDirection(const QString& text);
[[nodiscard]] QString getFontFamilyForText(const QString& text);
// "dd MMM yyyy" in the given locale (default: the app's current one).
[[nodiscard]] QString toddMMMyy(const QDateTime& date, const QLocale& locale = QLocale());
// "dd MMM yyyy at <time of day>", the time in the locale's short format.
// `pattern` joins the two: its first "{}" takes the date, the second the
// time ("{} at {}" in English).
[[nodiscard]] QString dateAtTime(const QDateTime& date, const QLocale& locale = QLocale(),
                                 const QString& pattern = QStringLiteral("{} at {}"));
// `text` as styled text (Qt's HTML subset) with every occurrence of `query`
// (trimmed, any case) in bold and `color`. Everything of `text` is escaped,
// so what a page or a user wrote is shown, never read as markup.
[[nodiscard]] QString highlightMatches(const QString& text, const QString& query,
                                       const QColor& color);
// A search's snippet of a readable copy (the matched words between
// kSnippetMarkStart and kSnippetMarkEnd) as styled text on one line: the
// matched words in bold and `color`, everything else escaped, so the copy's
// text is shown and never read as markup.
[[nodiscard]] QString markSnippet(const QString& snippet, const QColor& color);
} // namespace Helpers

namespace AppRegex {
[[nodiscard]] bool isEmailValid(const QString& text);
}

} // namespace brinka
