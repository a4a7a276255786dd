/*
 * Works out whether the interface is light or dark from two inputs, the mode the user chose and
 * the platform's palette, and stores that choice. The constructor samples the palette first and
 * then loads the preferences; from then on an event filter on the application keeps the platform
 * side current. Changes to either input compare isDark() before and after, so isDarkChanged is
 * emitted only when the visible result flips.
 */
#include "core/theme/theme_manager.h"

#include "core/logging/log_categories.h"

#include "core/ui/qml_registration.h"
#include "core/ui/qml_singleton.h"

#include "core/services/cache/cache_helper.h"

#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>
#include <optional>

namespace brinka {

namespace {
// The stored value as an integer, when it is one (a whole number of any
// numeric type); text and booleans are not integers here.
std::optional<qint64> storedInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The bound keeps the cast exact and within qint64: 2.0 gives 2, while 1.5, NaN and the
        // infinities give nothing.
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
} // namespace

ThemeMode themeModeFromPreferences(const QVariant& themeModeIndex, const QVariant& isDark) {
    if (const auto index = storedInteger(themeModeIndex); index && *index >= 0 && *index <= 2)
        return static_cast<ThemeMode>(*index);
    if (!isDark.isValid() || isDark.typeId() != QMetaType::Bool)
        return ThemeMode::system;
    return isDark.toBool() ? ThemeMode::dark : ThemeMode::light;
}

bool isDarkWindowColor(const QColor& window) {
    return window.lightnessF() < 0.5;
}

ThemeCubit::ThemeCubit(QObject* parent) : QObject(parent) {
    if (qGuiApp) {
        m_platformDark = isDarkWindowColor(QGuiApplication::palette().color(QPalette::Window));
        qGuiApp->installEventFilter(this);
    }
    loadTheme();
}

bool ThemeCubit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        setPlatformDark(isDarkWindowColor(QGuiApplication::palette().color(QPalette::Window)));
    return QObject::eventFilter(watched, event);
}

bool ThemeCubit::isDark() const {
    switch (m_state.mode) {
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    case ThemeMode::system:
        break;
    }
    return m_platformDark;
}

void ThemeCubit::loadTheme() {
    publish({themeModeFromPreferences(CacheHelper::getData(prefs::themeModeIndex),
                                      CacheHelper::getData(prefs::isDark))});
}

bool ThemeCubit::updateTheme(int modeIndex) {
    if (modeIndex < 0 || modeIndex > 2) {
        qCWarning(lcCore).noquote()
            << QStringLiteral("ThemeCubit: no theme mode %1").arg(modeIndex);
        return false;
    }
    updateTheme(static_cast<ThemeMode>(modeIndex));
    return true;
}

void ThemeCubit::updateTheme(ThemeMode mode) {
    CacheHelper::saveData(prefs::themeModeIndex, static_cast<int>(mode));
    // In system mode the older key is removed, so that a later fallback to it also yields system
    // and not an earlier dark or light choice.
    if (mode == ThemeMode::system)
        CacheHelper::removeData(prefs::isDark);
    else
        CacheHelper::saveData(prefs::isDark, mode == ThemeMode::dark);
    publish({mode});
}

void ThemeCubit::setPlatformDark(bool dark) {
    if (dark == m_platformDark)
        return;
    // Must be read before the member changes, since isDark() depends on it. With a fixed mode
    // nothing is emitted, yet the new value is kept for a later switch to system.
    const bool before = isDark();
    m_platformDark = dark;
    if (before != isDark())
        emit isDarkChanged();
}

void ThemeCubit::publish(ThemeState next) {
    if (next == m_state)
        return;
    // Going from system on a dark platform to dark changes the mode but not the brightness, so
    // only themeModeChanged is emitted. The state is assigned before either signal, so slots read
    // the new mode.
    const bool before = isDark();
    m_state = next;
    emit themeModeChanged();
    if (before != isDark())
        emit isDarkChanged();
}

ThemeCubit* ThemeCubit::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(uiServices().theme);
}

} // namespace brinka
