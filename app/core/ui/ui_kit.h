#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace brinka {

namespace DialogTypeNs {
Q_NAMESPACE
enum DialogType { delete_, logout, success, error, warning };
Q_ENUM_NS(DialogType)
} // namespace DialogTypeNs
using DialogTypeNs::DialogType;

namespace ToastTypeNs {
Q_NAMESPACE
enum ToastType { success, warning, error };
Q_ENUM_NS(ToastType)
} // namespace ToastTypeNs
using ToastTypeNs::ToastType;

// The fixed look of one typed dialog.
struct DialogLook {
    QColor accentColor;
    QString titleKey;
    QString messageKey;
    QString iconSource; // an SVG asset path, or a glyph name when not a path
    bool hasCancel = false;
    QString actionKey;
};
[[nodiscard]] DialogLook dialogLook(DialogType type);

// The fixed look of one toast type, light and dark.
struct ToastLook {
    QString heading;
    QColor accent;
    QColor backgroundLight, backgroundDark;
    QColor borderLight, borderDark;
    QString icon;
};
[[nodiscard]] ToastLook toastLook(ToastType type);

// Width of a typed dialog on a screen `screenWidth` wide.
[[nodiscard]] double alertDialogWidth(double screenWidth);

// Whether a link may be handed to the platform: web and mail links only, so
// a saved page cannot make the app open local files or other programs.
[[nodiscard]] bool isLaunchableUrl(const QString& url);

// The keys of a shortcut written out for a badge: "Ctrl+Shift+S" reads
// "Ctrl + Shift + S", and on macOS, where Ctrl stands for the Command key,
// "⌘ + Shift + S".
[[nodiscard]] QString shortcutLabel(const QString& sequence, bool macOS);

// Decisions and helpers the views call: breakpoints, dialog and toast looks,
// text direction, fonts, formats, link opening.
class UiKit : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString windowsDownloadUrl READ windowsDownloadUrl CONSTANT)
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(QString supportChatUrl READ supportChatUrl CONSTANT)
public:
    // The instance QML sees as its singleton.
    static UiKit* create(QQmlEngine*, QJSEngine*);
    explicit UiKit(QObject* parent = nullptr);

    // Opens links; tests replace it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    [[nodiscard]] static QString windowsDownloadUrl();
    [[nodiscard]] static QString privacyUrl();
    [[nodiscard]] static QString supportChatUrl();

    // The translation key of a failure's message when it is one of the
    // backend client's fixed sentences, else an empty text.
    Q_INVOKABLE [[nodiscard]] QString failureKey(const QString& message) const;
    Q_INVOKABLE [[nodiscard]] bool isMobile(double width) const;
    Q_INVOKABLE [[nodiscard]] bool isDesktop(double width) const;
    Q_INVOKABLE [[nodiscard]] bool showsDesktopLayout(double availableWidth) const;
    Q_INVOKABLE [[nodiscard]] int gridItemsCount(double width) const;
    Q_INVOKABLE [[nodiscard]] double gridChildAspectRatio(double width) const;
    Q_INVOKABLE [[nodiscard]] double alertDialogWidth(double screenWidth) const;
    // The space below a toast at rest, for a window `width` wide: above the
    // mobile layout's floating navigation bar, near the edge otherwise.
    Q_INVOKABLE [[nodiscard]] double toastBottomInset(double width) const;

    Q_INVOKABLE [[nodiscard]] QVariantMap dialogLook(int type) const;
    Q_INVOKABLE [[nodiscard]] QVariantMap toastLook(int type, bool dark) const;

    Q_INVOKABLE [[nodiscard]] bool isRtlText(const QString& text) const;
    Q_INVOKABLE [[nodiscard]] QString fontFamilyForText(const QString& text) const;
    Q_INVOKABLE [[nodiscard]] bool isEmailValid(const QString& text) const;
    Q_INVOKABLE [[nodiscard]] QString formatDate(const QDateTime& date) const;
    // A tooltip's label with its key sequence as this platform writes it
    // ("Search (Ctrl+F)"; on macOS "Search (⌘F)"); the label alone when
    // there is no sequence.
    Q_INVOKABLE [[nodiscard]] QString withShortcut(const QString& label,
                                                   const QString& sequence) const;
    // shortcutLabel() for the platform the app runs on.
    Q_INVOKABLE [[nodiscard]] QString shortcutLabel(const QString& sequence) const;
    // The date and time of day joined by the language's `pattern` (its
    // first "{}" takes the date, the second the time).
    Q_INVOKABLE [[nodiscard]] QString formatDateTime(const QDateTime& date,
                                                     const QString& pattern = QStringLiteral("{} at {}")) const;
    // Styled text of `text` with the matches of the search `query` marked
    // (Helpers::highlightMatches): escaped, never the text's own markup.
    Q_INVOKABLE [[nodiscard]] QString highlightMatches(const QString& text, const QString& query,
                                                       const QColor& color) const;
    // Styled text of a search's snippet of a readable copy, its matched words
    // marked (Helpers::markSnippet): escaped, never the copy's own markup.
    Q_INVOKABLE [[nodiscard]] QString markSnippet(const QString& snippet,
                                                  const QColor& color) const;
    // How a collection chip shows where an item is filed: {"emoji", "icon"},
    // one of them empty. A collection's own emoji; a collection without one
    // gets the folder icon; an item in no collection the Unsorted icon, so
    // no real collection looks like Unsorted.
    Q_INVOKABLE [[nodiscard]] QVariantMap collectionMark(bool filed, const QString& emoji) const;
    // The colours an item can be given, as palette keys ("#FF6B6B").
    [[nodiscard]] static const QStringList& colorPalette();
    // The translation key naming a palette colour ("color_#FF6B6B"); "" for
    // a key outside the palette.
    Q_INVOKABLE [[nodiscard]] QString colorNameKey(const QString& key) const;
    // A storage path as an address; "" when the backend address is unknown.
    Q_INVOKABLE [[nodiscard]] QString fileUrl(const QString& bucket, const QString& path) const;
    // The tinted-icon address of an SVG asset ("assets/icons/x.svg").
    Q_INVOKABLE [[nodiscard]] QString iconUrl(const QString& assetPath, const QColor& color) const;

    // Opens `url` with the platform; on failure shows the toast
    // "Could not launch <url>" and returns false.
    Q_INVOKABLE bool launchUrl(const QString& url);
    // The system clipboard's text, and putting text on it.
    Q_INVOKABLE [[nodiscard]] QString clipboardText() const;
    Q_INVOKABLE void copyToClipboard(const QString& text) const;

signals:
    // A toast to show: message as given, type a ToastType value.
    void toastRequested(const QString& message, int type);

public:
    Q_INVOKABLE void showToast(const QString& message, int type = 0) {
        emit toastRequested(message, type);
    }

private:
    UrlOpener m_opener;
};

// QML's singleton "UiKit": the one instance create() hands out, never
// one the engine constructs itself.
struct UiKitForeign {
    Q_GADGET
    QML_FOREIGN(brinka::UiKit)
    QML_NAMED_ELEMENT(UiKit)
    QML_SINGLETON
public:
    static UiKit* create(QQmlEngine* qml, QJSEngine* js) { return UiKit::create(qml, js); }
};

} // namespace brinka
