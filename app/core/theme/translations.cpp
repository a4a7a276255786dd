/*
 * Keeps one table of keys and texts per language, filled from JSON and read by lookup().
 * loadFolder() walks LanguageManager::supportedCodes() and hands each file to loadLanguage(),
 * collecting problems as text instead of stopping at the first. Loading emits no signal, so a text
 * looked up earlier is not refreshed by it.
 */
#include "core/theme/translations.h"

#include "core/ui/qml_registration.h"
#include "core/ui/qml_singleton.h"

#include "core/theme/lang_manager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace brinka {

Translations::Translations(QObject* parent) : QObject(parent) {}

QString Translations::defaultFolder() {
    return QStringLiteral(":/Brinka/App/assets/translations");
}

QStringList Translations::loadFolder(const QString& folder) {
    QStringList problems;
    for (const auto& code : LanguageManager::supportedCodes()) {
        QFile file(QDir(folder).filePath(code + QStringLiteral(".json")));
        if (!file.open(QIODevice::ReadOnly)) {
            problems.append(file.fileName() + QStringLiteral(": cannot be read"));
            continue;
        }
        if (const QString error = loadLanguage(code, file.readAll()); !error.isEmpty())
            problems.append(file.fileName() + QStringLiteral(": ") + error);
    }
    return problems;
}

QString Translations::loadLanguage(const QString& code, const QByteArray& json) {
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return parseError.errorString();
    if (!document.isObject())
        return QStringLiteral("not a JSON object");
    QHash<QString, QString> texts;
    QStringList skipped;
    const auto object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            texts.insert(it.key(), it.value().toString());
        else
            skipped.append(it.key());
    }
    // Replaces the whole table of the language, so keys from an earlier load do not linger. A
    // parse error or a non-object returns before this and leaves the old table in place. Skipped
    // values do not stop the load: a returned message can still mean that texts were stored.
    m_texts.insert(code, std::move(texts));
    if (!skipped.isEmpty())
        return QStringLiteral("values that are not text: ") + skipped.join(QStringLiteral(", "));
    return {};
}

QString Translations::lookup(const QString& lang, const QString& key,
                             const QVariantList& args) const {
    QString text = key;
    // The first table that has the key wins; if neither does, text is still the key, and its
    // placeholders are filled all the same.
    for (const auto& code : {lang, QStringLiteral("en")}) {
        const auto language = m_texts.constFind(code);
        if (language == m_texts.constEnd())
            continue;
        const auto found = language->constFind(key);
        if (found != language->constEnd()) {
            text = *found;
            break;
        }
    }
    qsizetype from = 0;
    for (const auto& arg : args) {
        const auto at = text.indexOf(QStringLiteral("{}"), from);
        // Surplus arguments are dropped here, while surplus placeholders stay in the text as "{}".
        if (at < 0)
            break;
        const QString value = arg.toString();
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so an argument is not filled in itself:
        // "{} of {}" with "{}" and 5 gives "{} of 5".
        from = at + value.size();
    }
    return text;
}

bool Translations::contains(const QString& lang, const QString& key) const {
    // No fallback to English here, unlike lookup(); an unknown language reads as an empty table.
    return m_texts.value(lang).contains(key);
}

QStringList Translations::keys(const QString& lang) const {
    return m_texts.value(lang).keys();
}

Translations* Translations::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(uiServices().translations);
}

} // namespace brinka
