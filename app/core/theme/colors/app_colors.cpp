/*
 * Holds the light and dark palettes and the colour arithmetic used on them. roles() and
 * fromRoles() turn the named fields into an array and back, which lets lerp() blend two palettes
 * index by index; contrastRatio() uses the same blend to flatten translucent text before measuring
 * it. The field list of AppColors, both conversions and both palette initialisers share one order
 * by position alone. As each entry is a QColor, two swapped entries still compile and merely show
 * the wrong colours.
 */
#include "core/theme/colors/app_colors.h"

#include <algorithm>
#include <cmath>

namespace brinka {

std::array<QColor, AppColors::roleCount> AppColors::roles() const {
    return {primary,     hoverBorder,    highlight, sidebar,        amberAccent,
            amberDark,   amberLight,     surface,   amberSelection, tintedPlaceholder,
            slate,       background,     mint,      success,        info,
            infoAlt,     errorContainer, danger,    warningSoft,    warning,
            strongText,  softIcon,       muted,     onHighlight,    faintBorder,
            strongBorder};
}

// The inverse of roles(): r[8] is amberSelection on both sides. A field left out at the end would
// become an invalid QColor without an error.
AppColors AppColors::fromRoles(const std::array<QColor, roleCount>& r) {
    return {r[0],  r[1],  r[2],  r[3],  r[4],  r[5],  r[6],  r[7],  r[8],
            r[9],  r[10], r[11], r[12], r[13], r[14], r[15], r[16], r[17],
            r[18], r[19], r[20], r[21], r[22], r[23], r[24], r[25]};
}

namespace {
// Mixes the encoded channel values linearly, alpha included and not premultiplied. Callers keep t
// between 0 and 1: lerp() returns early outside that range, and contrastRatio() passes an alpha.
QColor blend(const QColor& a, const QColor& b, double t) {
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())),
                            static_cast<float>(mix(a.greenF(), b.greenF())),
                            static_cast<float>(mix(a.blueF(), b.blueF())),
                            static_cast<float>(mix(a.alphaF(), b.alphaF())));
}

QColor withOpacity(const char* hex, double opacity) {
    QColor color = QColor::fromString(QLatin1String(hex));
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}
QColor rgb(const char* hex) {
    return QColor::fromString(QLatin1String(hex));
}
} // namespace

namespace {
double relativeLuminance(const QColor& color) {
    const auto channel = [](double c) {
        // Undoes the sRGB encoding, which is linear near black and a power curve above: 0.04 gives
        // about 0.0031, 0.5 about 0.214.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}
} // namespace

double contrastRatio(const QColor& foreground, const QColor& background) {
    // rgb() with this constructor drops the foreground's alpha, which serves as the blend weight
    // instead. Half-opaque black on white thus becomes mid grey, with a ratio of about 4.
    const QColor shown = blend(background, QColor(foreground.rgb()), foreground.alphaF());
    const double a = relativeLuminance(shown);
    const double b = relativeLuminance(background);
    // Taking the larger luminance first makes the order of the colours irrelevant. The 0.05 keeps
    // the divisor above zero: white and black give 1.05 / 0.05 = 21, equal colours 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

AppColors AppColors::lerp(const AppColors& from, const AppColors& to, double t) {
    // The ends return the palettes themselves, so a finished blend equals its target exactly,
    // without rounding from the float channels.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const auto a = from.roles();
    const auto b = to.roles();
    std::array<QColor, roleCount> out;
    for (int i = 0; i < roleCount; ++i)
        out[i] = blend(a[i], b[i], t);
    return fromRoles(out);
}

const AppColors& AppColorScheme::light() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const AppColors colors{rgb("#3F1754"),
                                  rgb("#7B3A99"),
                                  rgb("#5A2478"),
                                  rgb("#2A0E38"),
                                  rgb("#FCB045"),
                                  rgb("#C9954A"),
                                  rgb("#E6B870"),
                                  rgb("#FFFFFF"),
                                  withOpacity("#FCB045", 0.12),
                                  rgb("#DEBEF3"),
                                  rgb("#768692"),
                                  rgb("#F3F3F3"),
                                  rgb("#95C1A9"),
                                  rgb("#168342"),
                                  rgb("#124CA6"),
                                  rgb("#124CA6"),
                                  rgb("#EDB2C9"),
                                  rgb("#D4064B"),
                                  withOpacity("#FCB045", 0.51),
                                  rgb("#FFC400"),
                                  rgb("#1A0D24"),
                                  rgb("#6B5878"),
                                  // Hints and secondary lines stay readable (4.5:1) on the
                                  // page and on cards.
                                  rgb("#756283"),
                                  rgb("#F0E8F7"),
                                  withOpacity("#3F1754", 0.10),
                                  withOpacity("#3F1754", 0.18)};
    return colors;
}

const AppColors& AppColorScheme::dark() {
    // Some roles are translucent in one theme and opaque in the other, so a blend moves their
    // alpha too: faintBorder goes from 0.10 to 1 and stands at about 0.55 halfway.
    static const AppColors colors{rgb("#870288"),
                                  rgb("#BF7DE0"),
                                  rgb("#5A2478"),
                                  rgb("#2A0E38"),
                                  rgb("#FCB045"),
                                  rgb("#C9954A"),
                                  rgb("#E6B870"),
                                  rgb("#1C0D2A"),
                                  withOpacity("#FCB045", 0.12),
                                  rgb("#2D1545"),
                                  rgb("#768692"),
                                  rgb("#0F0818"),
                                  rgb("#95C1A9"),
                                  rgb("#168342"),
                                  rgb("#124CA6"),
                                  rgb("#124CA6"),
                                  rgb("#EDB2C9"),
                                  rgb("#D4064B"),
                                  rgb("#FFEA00"),
                                  rgb("#FFEA00"),
                                  rgb("#F0E8F7"),
                                  rgb("#B89CC8"),
                                  rgb("#9E86AE"),
                                  rgb("#F0E8F7"),
                                  rgb("#BCA7C7"),
                                  withOpacity("#3F1754", 0.18)};
    return colors;
}

} // namespace brinka
