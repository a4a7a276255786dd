#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brinka {

namespace ThemeModeNs {
Q_NAMESPACE
// Index order is stored in the preferences: 0 system, 1 light, 2 dark.
enum ThemeMode { system = 0, light = 1, dark = 2 };
Q_ENUM_NS(ThemeMode)
} // namespace ThemeModeNs
using ThemeModeNs::ThemeMode;

// The stored mode: "themeModeIndex" when it is an integer from 0 to 2, else
// "isDark" (absent: system, true: dark, false: light).
[[nodiscard]] ThemeMode themeModeFromPreferences(const QVariant& themeModeIndex,
                                                 const QVariant& isDark);
// Whether a window colour reads as a dark platform theme.
[[nodiscard]] bool isDarkWindowColor(const QColor& window);

struct ThemeState {
    ThemeMode mode = ThemeMode::system;
    bool operator==(const ThemeState&) const = default;
};

// The theme state holder: the mode the user chose, and the brightness it
// gives with the platform's own theme.
class ThemeCubit : public QObject {
    Q_OBJECT
    Q_PROPERTY(int themeModeIndex READ themeModeIndex NOTIFY themeModeChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
public:
    // The instance QML sees as its singleton.
    static ThemeCubit* create(QQmlEngine*, QJSEngine*);
    // Starts in system mode, then loads the stored mode.
    explicit ThemeCubit(QObject* parent = nullptr);

    [[nodiscard]] ThemeMode mode() const { return m_state.mode; }
    [[nodiscard]] int themeModeIndex() const { return static_cast<int>(m_state.mode); }
    [[nodiscard]] bool isDark() const;

    // Stores the mode ("themeModeIndex", and "isDark" unless system) and
    // publishes it. An index outside 0 to 2 is refused.
    Q_INVOKABLE bool updateTheme(int modeIndex);
    void updateTheme(ThemeMode mode);
    void loadTheme();
    // The platform's brightness, for system mode (read from the palette).
    void setPlatformDark(bool dark);

signals:
    void themeModeChanged();
    void isDarkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void publish(ThemeState next);

    ThemeState m_state;
    bool m_platformDark = false;
};

// QML's singleton "ThemeCubit": the one instance create() hands out, never
// one the engine constructs itself.
struct ThemeCubitForeign {
    Q_GADGET
    QML_FOREIGN(brinka::ThemeCubit)
    QML_NAMED_ELEMENT(ThemeCubit)
    QML_SINGLETON
public:
    static ThemeCubit* create(QQmlEngine* qml, QJSEngine* js) {
        return ThemeCubit::create(qml, js);
    }
};

} // namespace brinka
