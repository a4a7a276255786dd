/*
 * Filters the events of the window that holds the target item and emits tappedOutside when a press
 * or touch begins beyond the item. Setting the target also picks the window, and the target's
 * windowChanged signal moves the filter along when the item changes windows. While inactive, the
 * filter stays installed but ignores what it sees.
 */
#include "modules/collections/view/outside_tap_watcher.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>
#include <QTouchEvent>

namespace brinka {

OutsideTapWatcher::OutsideTapWatcher(QObject* parent) : QObject(parent) {}

void OutsideTapWatcher::setTarget(QQuickItem* target) {
    if (m_target == target)
        return;
    // Otherwise the old target's window changes would still move the filter.
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target)
        connect(m_target, &QQuickItem::windowChanged, this, &OutsideTapWatcher::watchWindow);
    watchWindow(m_target ? m_target->window() : nullptr);
    emit targetChanged();
}

void OutsideTapWatcher::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

void OutsideTapWatcher::watchWindow(QQuickWindow* window) {
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool OutsideTapWatcher::isOutside(QPointF scenePosition) const {
    if (!m_target || !m_target->isVisible())
        return false;
    // contains() expects the item's own coordinates: with an unscaled, unrotated target at scene
    // (100, 50), a press at (110, 55) is tested as (10, 5).
    return !m_target->contains(m_target->mapFromScene(scenePosition));
}

bool OutsideTapWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || !m_active)
        return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) {
        auto* pointer = static_cast<QPointerEvent*>(event);
        if (pointer->pointCount() > 0 && isOutside(pointer->point(0).scenePosition()))
            // After the press has been delivered: a handler may hide or
            // remove the target.
            QTimer::singleShot(0, this, [this] { emit tappedOutside(); });
    }
    // The press goes on to whatever it landed on.
    return false;
}

} // namespace brinka
