/*
 * Runs one 0-to-1 animation whose eased value blends the palette from the colours it had at the
 * switch to the scheme m_dark selects. setDark must store m_dark before starting the animation,
 * because each step looks up its target from that flag. Without animation the new scheme is copied
 * in and announced once.
 */
#include "core/theme/colors/app_color_scheme.h"

#include "core/ui/qml_registration.h"
#include "core/ui/qml_singleton.h"

#include <QPointF>

namespace brinka {

AppPalette::AppPalette(QObject* parent) : QObject(parent), m_current(AppColorScheme::light()) {
    m_animation.setDuration(animationMs);
    m_animation.setEasingCurve(themeCurve());
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const auto& target = m_dark ? AppColorScheme::dark() : AppColorScheme::light();
        m_current = AppColors::lerp(m_from, target, value.toDouble());
        emit colorsChanged();
    });
}

QEasingCurve AppPalette::themeCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

void AppPalette::setDark(bool dark, bool animate) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit isDarkChanged();
    m_animation.stop();
    const auto& target = dark ? AppColorScheme::dark() : AppColorScheme::light();
    if (!animate) {
        m_current = target;
        emit colorsChanged();
        return;
    }
    // Starting from the colours on show keeps a switch back in mid-blend from jumping.
    m_from = m_current;
    m_animation.start();
}

AppPalette* AppPalette::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(uiServices().palette);
}

} // namespace brinka
