/*
 * Keeps the current language code and spreads it to Qt's default locale, the layout direction and,
 * through langChanged, the bound views. Codes are checked against supportedCodes() before they
 * reach apply(), which trusts its argument.
 */
#include "core/theme/lang_manager.h"

#include "core/logging/log_categories.h"

#include "core/ui/qml_registration.h"
#include "core/ui/qml_singleton.h"

#include "core/services/cache/cache_helper.h"

#include <QGuiApplication>
#include <QLocale>

namespace brinka {

QString languageCode(LanguageType language) {
    return language == LanguageType::arabic ? QStringLiteral("ar") : QStringLiteral("en");
}

LanguageManager::LanguageManager(const QString& code, QObject* parent) : QObject(parent) {
    // No signal is sent here; the first readers simply find the language in place.
    apply(supportedCodes().contains(code) ? code : QStringLiteral("en"));
}

const QStringList& LanguageManager::supportedCodes() {
    static const QStringList codes{QStringLiteral("en"), QStringLiteral("ar")};
    return codes;
}

QString LanguageManager::getAppLang() {
    const QString stored = CacheHelper::getString(prefs::lang, QStringLiteral("en"));
    return supportedCodes().contains(stored) ? stored : QStringLiteral("en");
}

QString LanguageManager::fontFamilyFor(const QString& code) {
    return code == QLatin1String("ar") ? QStringLiteral("IBMPlexSansArabic")
                                       : QStringLiteral("FrauncesRegular");
}

bool LanguageManager::changeAppLang(const QString& code) {
    if (!supportedCodes().contains(code)) {
        qCWarning(lcCore).noquote()
            << QStringLiteral("LanguageManager: unsupported language ") + code;
        return false;
    }
    // Saving comes before the comparison, so choosing the language already shown still records it.
    // A failed write is only logged: the switch goes on for this run.
    if (!CacheHelper::saveData(prefs::lang, code))
        qCWarning(lcCore).noquote()
            << QStringLiteral("LanguageManager: could not store the language");
    if (code == m_lang)
        return true;
    // The state changes before the signal, so bindings that re-read their values get the new
    // language.
    apply(code);
    emit langChanged();
    return true;
}

void LanguageManager::apply(const QString& code) {
    m_lang = code;
    QLocale::setDefault(
        QLocale(code == QLatin1String("ar") ? QStringLiteral("ar") : QStringLiteral("en_US")));
    // The layout direction belongs to the GUI application, which may not exist.
    if (qGuiApp)
        QGuiApplication::setLayoutDirection(layoutDirection());
}

LanguageManager* LanguageManager::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(uiServices().language);
}

} // namespace brinka
