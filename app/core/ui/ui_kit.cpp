/*
 * Answers the views' questions about appearance and formatting, and carries out the few actions
 * they ask of the platform. Free functions hold the fixed dialog and toast looks, the link check
 * and the shortcut text, while the UiKit members repack those results as maps with string keys or
 * forward to shared helpers. Enum values arrive from QML as plain ints, so each member that takes
 * one checks its range before casting. Link opening is the one path with several steps: the check,
 * then the replaceable opener, then a toast signal if either refuses.
 */
#include "core/ui/ui_kit.h"

#include "core/ui/qml_registration.h"
#include "core/ui/qml_singleton.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/config/build_settings.h"
#include "core/helpers/helpers.h"
#include "core/networking/supabase_error_handler.h"

#include <QDesktopServices>
#include <QKeySequence>
#include <QUrl>
#include <stdexcept>

namespace brinka {

// The title, message and action fields are keys rather than finished text. An icon starting with
// "glyph:" names a glyph, the others are asset paths.
DialogLook dialogLook(DialogType type) {
    const QColor danger(0xD4, 0x06, 0x4B);
    switch (type) {
    case DialogType::delete_:
        return {danger,
                QStringLiteral("confirm_delete_title"),
                QStringLiteral("confirm_delete_message"),
                QStringLiteral("glyph:delete"),
                true,
                QStringLiteral("delete")};
    case DialogType::logout:
        return {danger,
                QStringLiteral("confirm_logout_title"),
                QStringLiteral("confirm_logout_message"),
                QStringLiteral("assets/icons/logout.svg"),
                true,
                QStringLiteral("logout")};
    case DialogType::success:
        return {QColor(0x16, 0x83, 0x42),
                QStringLiteral("success_title"),
                QStringLiteral("success_message"),
                QStringLiteral("glyph:check"),
                false,
                QStringLiteral("confirm")};
    case DialogType::error:
        return {danger,
                QStringLiteral("error_title"),
                QStringLiteral("error_message"),
                QStringLiteral("assets/icons/info-circle.svg"),
                false,
                QStringLiteral("confirm")};
    // Leaves the switch so that the return below serves both this case and a value outside the
    // enum; every path thus returns a look.
    case DialogType::warning:
        break;
    }
    return {QColor(0xFC, 0xB0, 0x45),
            QStringLiteral("warning_title"),
            QStringLiteral("warning_message"),
            QStringLiteral("assets/icons/danger.svg"),
            true,
            QStringLiteral("confirm")};
}

// The initialisers follow ToastLook's field order: heading, accent, light then dark background,
// light then dark border, icon. Swapping two colours still compiles, so keep the pairs in that
// order. Unlike a dialog's titleKey, the heading is the text itself.
ToastLook toastLook(ToastType type) {
    switch (type) {
    case ToastType::success:
        return {QStringLiteral("Success"),
                QColor(0x10, 0xB9, 0x81),
                QColor(0xDF, 0xFA, 0xE7),
                QColor(0x16, 0x2D, 0x20),
                QColor(0xD1, 0xFA, 0xE5),
                QColor(0x20, 0x5C, 0x38),
                QStringLiteral("assets/icons/toast-success.svg")};
    case ToastType::warning:
        return {QStringLiteral("Warning"),
                QColor(0xF5, 0x9E, 0x0B),
                QColor(0xFC, 0xF4, 0xD3),
                QColor(0x2D, 0x23, 0x16),
                QColor(0xFE, 0xF3, 0xC7),
                QColor(0x5C, 0x46, 0x20),
                QStringLiteral("assets/icons/toast-warning.svg")};
    case ToastType::error:
        break;
    }
    return {QStringLiteral("Error"),
            QColor(0xEF, 0x44, 0x44),
            QColor(0xFB, 0xE0, 0xE0),
            QColor(0x2C, 0x16, 0x1D),
            QColor(0xFE, 0xE2, 0xE2),
            QColor(0x5C, 0x24, 0x30),
            QStringLiteral("assets/icons/toast-error.svg")};
}

// On a mobile width the dialog takes 85% of the screen, so 360 gives 306; otherwise it stays at
// 400 however wide the screen is.
double alertDialogWidth(double screenWidth) {
    return AppResponsive::isMobile(screenWidth) ? screenWidth * 0.85 : 400.0;
}

// Surrounding blanks are dropped and the rest is parsed strictly, so malformed text is refused
// instead of being repaired. A mail link needs something after "mailto:", and a web link needs a
// host. Text without a scheme, such as a bare domain name, matches neither branch and is refused.
bool isLaunchableUrl(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !parsed.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

// The default opener reports the platform's own answer, which launchUrl() uses to decide on the
// toast. A replacement must be callable, since launchUrl() invokes it without testing it.
UiKit::UiKit(QObject* parent)
    : QObject(parent), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

QString UiKit::windowsDownloadUrl() {
    return QString::fromUtf8(build::windowsDownloadUrl);
}
QString UiKit::privacyUrl() {
    return QString::fromUtf8(build::privacyUrl);
}
QString UiKit::supportChatUrl() {
    return QString::fromUtf8(build::supportChatUrl);
}

QString UiKit::failureKey(const QString& message) const {
    return SupabaseErrorHandler::messageKey(message);
}

bool UiKit::isMobile(double width) const {
    return AppResponsive::isMobile(width);
}
bool UiKit::isDesktop(double width) const {
    return AppResponsive::isDesktop(width);
}
bool UiKit::showsDesktopLayout(double availableWidth) const {
    return AppResponsive::showsDesktopLayout(availableWidth);
}
int UiKit::gridItemsCount(double width) const {
    return AppResponsive::getGridItemsCount(width);
}
double UiKit::gridChildAspectRatio(double width) const {
    return AppResponsive::getGridChildAspectRatio(width);
}
// The namespace qualifier is required: inside the class the plain name finds this member, which
// would call itself without end.
double UiKit::alertDialogWidth(double screenWidth) const {
    return brinka::alertDialogWidth(screenWidth);
}

// The accepted range runs from delete_ (0) to warning (4); 5 or -1 yields an empty map. The check
// relies on warning being the last enumerator, so a type added after it needs a new bound here.
QVariantMap UiKit::dialogLook(int type) const {
    if (type < 0 || type > static_cast<int>(DialogType::warning))
        return {};
    const auto look = brinka::dialogLook(static_cast<DialogType>(type));
    return {{QStringLiteral("accentColor"), look.accentColor},
            {QStringLiteral("titleKey"), look.titleKey},
            {QStringLiteral("messageKey"), look.messageKey},
            {QStringLiteral("iconSource"), look.iconSource},
            {QStringLiteral("hasCancel"), look.hasCancel},
            {QStringLiteral("actionKey"), look.actionKey}};
}

double UiKit::toastBottomInset(double width) const {
    return AppResponsive::showsDesktopLayout(width) ? 24 : 104;
}

// An unknown type falls back to the error look, where dialogLook() returns an empty map, so a
// toast always has something to show. The dark flag picks one side of each colour pair; the
// accent, heading and icon are the same in both themes.
QVariantMap UiKit::toastLook(int type, bool dark) const {
    if (type < 0 || type > static_cast<int>(ToastType::error))
        type = static_cast<int>(ToastType::error);
    const auto look = brinka::toastLook(static_cast<ToastType>(type));
    return {{QStringLiteral("heading"), look.heading},
            {QStringLiteral("accent"), look.accent},
            {QStringLiteral("background"), dark ? look.backgroundDark : look.backgroundLight},
            {QStringLiteral("border"), dark ? look.borderDark : look.borderLight},
            {QStringLiteral("icon"), look.icon},
            {QStringLiteral("iconCircle"), dark ? QColor(0x22, 0x16, 0x2B) : QColor(Qt::white)},
            {QStringLiteral("headingColor"),
             dark ? QColor(0xF8, 0xFA, 0xFC) : QColor(0x1E, 0x29, 0x3B)},
            {QStringLiteral("messageColor"),
             dark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x47, 0x55, 0x69)}};
}

bool UiKit::isRtlText(const QString& text) const {
    return Helpers::getTextDirection(text) == Qt::RightToLeft;
}
QString UiKit::fontFamilyForText(const QString& text) const {
    return Helpers::getFontFamilyForText(text);
}
bool UiKit::isEmailValid(const QString& text) const {
    return AppRegex::isEmailValid(text);
}
QString UiKit::formatDate(const QDateTime& date) const {
    return Helpers::toddMMMyy(date);
}

// Without a clipboard object the answer is an empty text, the same as for a clipboard holding no
// text.
QString UiKit::clipboardText() const {
    const auto* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void UiKit::copyToClipboard(const QString& text) const {
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// Conversion to local time comes first because it can change the day as well as the hour: 23:30
// UTC reads as 01:30 on the next date in a zone two hours ahead.
QString UiKit::formatDateTime(const QDateTime& date, const QString& pattern) const {
    return Helpers::dateAtTime(date.toLocalTime(), QLocale(), pattern);
}

QString UiKit::highlightMatches(const QString& text, const QString& query,
                                const QColor& color) const {
    return Helpers::highlightMatches(text, query, color);
}

QString UiKit::markSnippet(const QString& snippet, const QColor& color) const {
    return Helpers::markSnippet(snippet, color);
}

// An emoji of only blanks counts as none and gives the folder icon. When the item is not filed, a
// passed emoji is ignored, which keeps the two map entries exclusive.
QVariantMap UiKit::collectionMark(bool filed, const QString& emoji) const {
    QString icon;
    if (!filed)
        icon = QStringLiteral("assets/icons/random.svg");
    else if (emoji.trimmed().isEmpty())
        icon = QStringLiteral("assets/icons/folder.svg");
    return {{QStringLiteral("emoji"), filed ? emoji.trimmed() : QString()},
            {QStringLiteral("icon"), icon}};
}

// Built once on the first call and shared afterwards. Entries must stay upper case, because
// colorNameKey() upper-cases its input before looking it up here.
const QStringList& UiKit::colorPalette() {
    static const QStringList palette{
        QStringLiteral("#FF6B6B"), QStringLiteral("#FFB347"), QStringLiteral("#FFD93D"),
        QStringLiteral("#6BCB77"), QStringLiteral("#4D96FF"), QStringLiteral("#9B59B6"),
        QStringLiteral("#E84393"), QStringLiteral("#00CEC9")};
    return palette;
}

// Blanks and letter case do not matter: " #ff6b6b " gives "color_#FF6B6B", while "#123456" is not
// in the palette and gives an empty text.
QString UiKit::colorNameKey(const QString& key) const {
    const QString upper = key.trimmed().toUpper();
    return colorPalette().contains(upper) ? QStringLiteral("color_") + upper : QString();
}

// An empty path returns before the helper is asked. Only std::logic_error is turned into an empty
// text; other exceptions pass through to the caller.
QString UiKit::fileUrl(const QString& bucket, const QString& path) const {
    if (path.isEmpty())
        return {};
    try {
        return Helpers::getFileUrlFromSupabase(bucket, path);
    } catch (const std::logic_error&) {
        return {};
    }
}

QString UiKit::iconUrl(const QString& assetPath, const QColor& color) const {
    QString url = QStringLiteral("image://icon/") + assetPath;
    // The leading "#" is cut off because it would start a URL fragment and the colour would no
    // longer be part of the query. Opaque red becomes "?color=ffff0000", alpha first. An invalid
    // colour adds no query at all.
    if (color.isValid())
        url += QStringLiteral("?color=") + color.name(QColor::HexArgb).mid(1);
    return url;
}

// The check runs first and short-circuits, so the opener never sees a refused link. Both work on
// the trimmed text, while the toast repeats the link as it was given.
bool UiKit::launchUrl(const QString& url) {
    if (isLaunchableUrl(url) && m_opener(QUrl(url.trimmed())))
        return true;
    showToast(QStringLiteral("Could not launch ") + url, static_cast<int>(ToastType::error));
    return false;
}

// Each key is trimmed and rejoined with spaced plus signs. Only a whole key equal to "Ctrl" in
// either letter case is swapped on macOS, so "ctrl+F" becomes "⌘ + F" there and "ctrl + F"
// elsewhere.
QString shortcutLabel(const QString& sequence, bool macOS) {
    QStringList keys;
    for (const QString& part : sequence.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const QString key = part.trimmed();
        keys.append(macOS && key.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("\u2318")
                        : key);
    }
    return keys.join(QLatin1String(" + "));
}

QString UiKit::withShortcut(const QString& label, const QString& sequence) const {
    const QString keys =
        QKeySequence(sequence, QKeySequence::PortableText).toString(QKeySequence::NativeText);
    if (keys.isEmpty())
        return label;
    // Both texts go into one arg() call, which substitutes them in a single pass; a label that
    // itself contains "%2" is left as written.
    return label.isEmpty() ? keys : QStringLiteral("%1 (%2)").arg(label, keys);
}

QString UiKit::shortcutLabel(const QString& sequence) const {
#ifdef Q_OS_MACOS
    return brinka::shortcutLabel(sequence, true);
#else
    return brinka::shortcutLabel(sequence, false);
#endif
}

// The engine arguments are unused because nothing is constructed here. The kit must already be set
// in uiServices() when QML first asks for it, as a null pointer is passed on unchanged.
UiKit* UiKit::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(uiServices().kit);
}

} // namespace brinka
