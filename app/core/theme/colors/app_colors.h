#pragma once

#include <QColor>
#include <array>

namespace brinka {

// The 26 colour roles of one theme, in their fixed order.
struct AppColors {
    QColor primary, hoverBorder, highlight, sidebar, amberAccent, amberDark, amberLight, surface,
        amberSelection, tintedPlaceholder, slate, background, mint, success, info, infoAlt,
        errorContainer, danger, warningSoft, warning, strongText, softIcon, muted, onHighlight,
        faintBorder, strongBorder;

    static constexpr int roleCount = 26;
    // The roles in order, for code that walks all of them.
    [[nodiscard]] std::array<QColor, roleCount> roles() const;
    [[nodiscard]] static AppColors fromRoles(const std::array<QColor, roleCount>& roles);

    // Role-by-role blend: t = 0 gives `from`, t = 1 gives `to`.
    [[nodiscard]] static AppColors lerp(const AppColors& from, const AppColors& to, double t);
    bool operator==(const AppColors&) const = default;
};

// The WCAG 2 contrast ratio of text in `foreground` over `background`, from
// 1 (none) to 21 (black on white). A translucent foreground is first laid
// over the (opaque) background.
[[nodiscard]] double contrastRatio(const QColor& foreground, const QColor& background);

// The two fixed palettes.
namespace AppColorScheme {
[[nodiscard]] const AppColors& light();
[[nodiscard]] const AppColors& dark();
} // namespace AppColorScheme

} // namespace brinka
