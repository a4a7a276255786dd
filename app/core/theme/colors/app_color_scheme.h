#pragma once

#include "core/theme/colors/app_colors.h"

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// Declared outside the namespace, since inside it these names would mean new brinka types rather
// than Qt's.
class QQmlEngine;
class QJSEngine;

namespace brinka {

// The palette the views read: the colours of the current theme, blended over
// 500 ms along a fast-out-slow-in curve when the theme changes.
class AppPalette : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor hoverBorder READ hoverBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor highlight READ highlight NOTIFY colorsChanged)
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY colorsChanged)
    Q_PROPERTY(QColor amberAccent READ amberAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor amberDark READ amberDark NOTIFY colorsChanged)
    Q_PROPERTY(QColor amberLight READ amberLight NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor amberSelection READ amberSelection NOTIFY colorsChanged)
    Q_PROPERTY(QColor tintedPlaceholder READ tintedPlaceholder NOTIFY colorsChanged)
    Q_PROPERTY(QColor slate READ slate NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor mint READ mint NOTIFY colorsChanged)
    Q_PROPERTY(QColor success READ success NOTIFY colorsChanged)
    Q_PROPERTY(QColor info READ info NOTIFY colorsChanged)
    Q_PROPERTY(QColor infoAlt READ infoAlt NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY colorsChanged)
    Q_PROPERTY(QColor warningSoft READ warningSoft NOTIFY colorsChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY colorsChanged)
    Q_PROPERTY(QColor strongText READ strongText NOTIFY colorsChanged)
    Q_PROPERTY(QColor softIcon READ softIcon NOTIFY colorsChanged)
    Q_PROPERTY(QColor muted READ muted NOTIFY colorsChanged)
    Q_PROPERTY(QColor onHighlight READ onHighlight NOTIFY colorsChanged)
    Q_PROPERTY(QColor faintBorder READ faintBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor strongBorder READ strongBorder NOTIFY colorsChanged)
    // Accent-coloured text and small icons on the page or a card (a selected
    // tile's label, a link): the primary colour in the light theme, its
    // lighter partner in the dark one, where the primary itself is too dark
    // to read on the dark page.
    Q_PROPERTY(QColor accentText READ accentText NOTIFY colorsChanged)
    // Secondary text on the sidebar, which is dark in both themes.
    Q_PROPERTY(QColor sidebarMuted READ sidebarMuted CONSTANT)
    // Colours of the toolkit theme around the palette.
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
public:
    // The instance QML sees as its singleton.
    static AppPalette* create(QQmlEngine*, QJSEngine*);
    // A new palette is light, with m_dark false to match; the two must agree, because setDark
    // returns at once when the flag does not change.
    explicit AppPalette(QObject* parent = nullptr);

    static constexpr int animationMs = 500;
    // One cubic segment from the implied (0, 0) to (1, 1), the end point QEasingCurve expects of a
    // spline.
    [[nodiscard]] static QEasingCurve themeCurve();

    // Already gives the new theme while the colours are still blending.
    [[nodiscard]] bool isDark() const { return m_dark; }
    // Switches to the light or dark palette, blending when `animate`.
    void setDark(bool dark, bool animate = true);
    [[nodiscard]] const AppColors& current() const { return m_current; }

    [[nodiscard]] QColor primary() const { return m_current.primary; }
    [[nodiscard]] QColor hoverBorder() const { return m_current.hoverBorder; }
    [[nodiscard]] QColor highlight() const { return m_current.highlight; }
    [[nodiscard]] QColor sidebar() const { return m_current.sidebar; }
    [[nodiscard]] QColor amberAccent() const { return m_current.amberAccent; }
    [[nodiscard]] QColor amberDark() const { return m_current.amberDark; }
    [[nodiscard]] QColor amberLight() const { return m_current.amberLight; }
    [[nodiscard]] QColor surface() const { return m_current.surface; }
    [[nodiscard]] QColor amberSelection() const { return m_current.amberSelection; }
    [[nodiscard]] QColor tintedPlaceholder() const { return m_current.tintedPlaceholder; }
    [[nodiscard]] QColor slate() const { return m_current.slate; }
    [[nodiscard]] QColor background() const { return m_current.background; }
    [[nodiscard]] QColor mint() const { return m_current.mint; }
    [[nodiscard]] QColor success() const { return m_current.success; }
    [[nodiscard]] QColor info() const { return m_current.info; }
    [[nodiscard]] QColor infoAlt() const { return m_current.infoAlt; }
    [[nodiscard]] QColor errorContainer() const { return m_current.errorContainer; }
    [[nodiscard]] QColor danger() const { return m_current.danger; }
    [[nodiscard]] QColor warningSoft() const { return m_current.warningSoft; }
    [[nodiscard]] QColor warning() const { return m_current.warning; }
    [[nodiscard]] QColor strongText() const { return m_current.strongText; }
    [[nodiscard]] QColor softIcon() const { return m_current.softIcon; }
    [[nodiscard]] QColor muted() const { return m_current.muted; }
    [[nodiscard]] QColor onHighlight() const { return m_current.onHighlight; }
    [[nodiscard]] QColor faintBorder() const { return m_current.faintBorder; }
    [[nodiscard]] QColor strongBorder() const { return m_current.strongBorder; }
    [[nodiscard]] QColor accentText() const { return accentTextOf(m_current, m_dark); }
    [[nodiscard]] static QColor accentTextOf(const AppColors& colors, bool dark) {
        return dark ? colors.hoverBorder : colors.primary;
    }
    [[nodiscard]] static QColor sidebarMuted() { return QColor(0xA8, 0x94, 0xB8); }
    // The same in both themes and kept outside AppColors, hence CONSTANT properties with no notify
    // signal.
    [[nodiscard]] QColor onPrimary() const { return QColor(Qt::white); }
    [[nodiscard]] QColor error() const { return QColor(0xB3, 0x26, 0x1E); }

signals:
    void isDarkChanged();
    // Fires at each step of a blend, so slots on it run many times in one switch.
    void colorsChanged();

private:
    bool m_dark = false;
    // The blend's fixed starting point. Each step mixes from it and not from m_current, which
    // would compound the steps: from light to dark, primary's red goes from 63 to 135, and at an
    // eased 0.5 it is 63 + 72 * 0.5 = 99.
    AppColors m_from;
    AppColors m_current;
    QVariantAnimation m_animation;
};

// QML's singleton "AppColors": the one instance create() hands out, never
// one the engine constructs itself.
struct AppPaletteForeign {
    Q_GADGET
    QML_FOREIGN(brinka::AppPalette)
    QML_NAMED_ELEMENT(AppColors)
    QML_SINGLETON
public:
    // AppPalette can be default-constructed, and QML prefers that to a type's own create(); a
    // create() on the foreign wrapper comes first, which keeps the engine from building a second
    // palette.
    static AppPalette* create(QQmlEngine* qml, QJSEngine* js) {
        return AppPalette::create(qml, js);
    }
};

} // namespace brinka
