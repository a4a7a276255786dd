#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brinka {

// The texts behind the translation keys, one JSON object per language
// ("en.json", "ar.json"). A key missing in a language falls back to English,
// and a key missing in English shows the key itself.
class Translations : public QObject {
    Q_OBJECT
public:
    // The instance QML sees as its singleton.
    static Translations* create(QQmlEngine*, QJSEngine*);
    explicit Translations(QObject* parent = nullptr);

    // The folder the app ships its translation files in.
    static QString defaultFolder();
    // Loads "<code>.json" for every supported language; returns the
    // problems found (a file missing, not a JSON object, a non-text value).
    QStringList loadFolder(const QString& folder);
    // Loads one language from JSON text; returns an error or nothing.
    QString loadLanguage(const QString& code, const QByteArray& json);

    // The text of `key` in `lang`; each "{}" in it takes the next argument.
    [[nodiscard]] Q_INVOKABLE QString lookup(const QString& lang, const QString& key,
                                             const QVariantList& args = {}) const;
    [[nodiscard]] bool contains(const QString& lang, const QString& key) const;
    [[nodiscard]] QStringList keys(const QString& lang) const;

private:
    QHash<QString, QHash<QString, QString>> m_texts;
};

// QML's singleton "Translations": the one instance create() hands out, never
// one the engine constructs itself.
struct TranslationsForeign {
    Q_GADGET
    QML_FOREIGN(brinka::Translations)
    QML_NAMED_ELEMENT(Translations)
    QML_SINGLETON
public:
    static Translations* create(QQmlEngine* qml, QJSEngine* js) {
        return Translations::create(qml, js);
    }
};

} // namespace brinka
