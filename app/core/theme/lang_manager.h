#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brinka {

namespace LanguageTypeNs {
Q_NAMESPACE
enum class LanguageType { english, arabic };
Q_ENUM_NS(LanguageType)
} // namespace LanguageTypeNs
using LanguageTypeNs::LanguageType;

[[nodiscard]] QString languageCode(LanguageType language);

// The app's language: stored in the preferences ("lang"), applied to the
// whole view tree (text, direction, font family).
class LanguageManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lang READ lang NOTIFY langChanged)
    Q_PROPERTY(bool isAr READ isAr NOTIFY langChanged)
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection NOTIFY langChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY langChanged)
public:
    // The instance QML sees as its singleton.
    static LanguageManager* create(QQmlEngine*, QJSEngine*);
    // Starts in `code` (normally getAppLang()).
    explicit LanguageManager(const QString& code = QStringLiteral("en"), QObject* parent = nullptr);

    static const QStringList& supportedCodes();
    // The stored "lang", or "en" when absent or not a supported language.
    [[nodiscard]] static QString getAppLang();
    // The default font family of the app in a language.
    [[nodiscard]] static QString fontFamilyFor(const QString& code);

    [[nodiscard]] QString lang() const { return m_lang; }
    [[nodiscard]] bool isAr() const { return m_lang == QLatin1String("ar"); }
    [[nodiscard]] Qt::LayoutDirection layoutDirection() const {
        return isAr() ? Qt::RightToLeft : Qt::LeftToRight;
    }
    [[nodiscard]] QString fontFamily() const { return fontFamilyFor(m_lang); }

    // Stores "lang" = code, then switches the app to it. An unsupported code
    // changes nothing and returns false.
    Q_INVOKABLE bool changeAppLang(const QString& code);
    bool changeAppLang(LanguageType language) { return changeAppLang(languageCode(language)); }

signals:
    void langChanged();

private:
    void apply(const QString& code);
    QString m_lang;
};

// QML's singleton "LanguageManager": the one instance create() hands out, never
// one the engine constructs itself.
struct LanguageManagerForeign {
    Q_GADGET
    QML_FOREIGN(brinka::LanguageManager)
    QML_NAMED_ELEMENT(LanguageManager)
    QML_SINGLETON
public:
    static LanguageManager* create(QQmlEngine* qml, QJSEngine* js) {
        return LanguageManager::create(qml, js);
    }
};

} // namespace brinka
