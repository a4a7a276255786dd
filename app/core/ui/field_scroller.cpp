/*
 * Moves a Flickable's contentY in answer to two things seen at window level: wheel events caught
 * by an event filter, and changes of the active focus item. setTarget() follows the target from
 * window to window, and watchWindow() moves the filter and the focus connection along with it. A
 * wheel event becomes a distance and a focused item becomes a position, and both end in moveTo(),
 * which clamps to the target's bounds. The Flickable's own properties are reached by name, as the
 * target is held as a plain QQuickItem.
 */
#include "core/ui/field_scroller.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>

namespace brinka {

namespace {

// Pixels one notch of a mouse wheel (120 units) moves per line it scrolls.
constexpr double kPixelsPerLine = 20;

// A property the item does not have reads as 0.
double number(const QQuickItem* item, const char* name) {
    return item->property(name).toDouble();
}

// Whether `item` is drawn above `other` among the children of one parent.
bool drawnAbove(const QQuickItem* item, const QQuickItem* other, const QList<QQuickItem*>& order) {
    // With equal z, the later child in the parent's list is painted on top.
    if (item->z() != other->z())
        return item->z() > other->z();
    return order.indexOf(item) > order.indexOf(other);
}

} // namespace

double contentYRevealing(double contentY, double viewHeight, double minY, double maxY,
                         const QRectF& rect, double margin) {
    const double top = rect.top() - margin;
    const double bottom = rect.bottom() + margin;
    double next = contentY;
    // A view 100 high at 50, with margin 16 and a rect from 140 to 170, needs 124 to 186 in view;
    // 186 lies below the view's end at 150, so the new top is 86. The height test comes first so
    // that an oversized rect aligns its top.
    if (bottom - top > viewHeight || top < contentY)
        next = top;
    else if (bottom > contentY + viewHeight)
        next = bottom - viewHeight;
    // std::clamp needs its lower limit not to exceed the upper one, and content shorter than the
    // view can give a maxY below minY.
    return std::clamp(next, minY, std::max(minY, maxY));
}

FieldScroller::FieldScroller(QObject* parent) : QObject(parent) {}

QQuickItem* FieldScroller::target() const {
    return m_target.data();
}

void FieldScroller::setTarget(QQuickItem* target) {
    if (m_target == target)
        return;
    if (m_target)
        disconnect(m_windowChange);
    m_target = target;
    if (m_target)
        m_windowChange = connect(m_target, &QQuickItem::windowChanged, this,
                                 [this](QQuickWindow* window) { watchWindow(window); });
    // windowChanged reports only later moves, so the window the target is in already is picked up
    // here. A null target or window ends the watching.
    watchWindow(m_target ? m_target->window() : nullptr);
    emit targetChanged();
}

void FieldScroller::watchWindow(QQuickWindow* window) {
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_focusChange);
    }
    m_window = window;
    if (!m_window)
        return;
    // Filters installed last see the events first: this one runs before the
    // dialog layer's, which would swallow the wheel.
    m_window->installEventFilter(this);
    m_focusChange = connect(m_window, &QQuickWindow::activeFocusItemChanged, this,
                            &FieldScroller::followFocus);
}

bool FieldScroller::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the wheel event before the window handles it; false lets it take its
    // usual way.
    if (event->type() == QEvent::Wheel && watched == m_window)
        return scroll(*static_cast<QWheelEvent*>(event));
    return QObject::eventFilter(watched, event);
}

bool FieldScroller::scroll(const QWheelEvent& wheel) {
    if (!m_target || !m_target->isVisible() || !m_target->isEnabled() ||
        !isOnTarget(wheel.position()))
        return false;
    // Shift turns the wheel sideways; the fields only scroll up and down.
    if (wheel.modifiers() & Qt::ShiftModifier)
        return false;
    double delta = wheel.pixelDelta().y();
    // Devices without pixel deltas are measured in notches: one notch of 120 units at 3 lines
    // gives 60 pixels.
    if (delta == 0) {
        const int lines = QGuiApplication::styleHints()->wheelScrollLines();
        delta = wheel.angleDelta().y() / 120.0 * lines * kPixelsPerLine;
    }
    if (delta == 0)
        return false;
    // A positive delta moves the view towards the top. The event counts as handled even when the
    // target is already at its limit and does not move.
    moveTo(number(m_target, "contentY") - delta);
    return true;
}

bool FieldScroller::isOnTarget(const QPointF& scenePos) const {
    if (!m_target->contains(m_target->mapFromScene(scenePos)))
        return false;
    // Nothing over the target takes the wheel: another dialog or a list
    // opened over the form keeps it, and so does a control drawn over the
    // fields; the window's layer of toasts, which takes no input, does not.
    const QQuickItem* child = m_target;
    // Climbs from the target to the root, comparing at each level the branch that holds the target
    // with the siblings drawn above it. In the popup layer a visible popup above blocks the wheel
    // wherever the pointer is; elsewhere a sibling must accept a mouse button and lie under the
    // point.
    for (const QQuickItem* parent = child->parentItem(); parent;
         child = parent, parent = parent->parentItem()) {
        const bool popupLayer = parent->inherits("QQuickOverlay");
        const QList<QQuickItem*> siblings = parent->childItems();
        for (const QQuickItem* sibling : siblings) {
            if (sibling == child || !sibling->isVisible() || !drawnAbove(sibling, child, siblings))
                continue;
            if (popupLayer ? sibling->inherits("QQuickPopupItem")
                           : sibling->acceptedMouseButtons() != Qt::NoButton &&
                                 sibling->contains(sibling->mapFromScene(scenePos)))
                return false;
        }
    }
    return true;
}

std::pair<double, double> FieldScroller::bounds() const {
    // With origin 0, no margins and a height of 400, content of 900 gives 0 to 500. Content of 300
    // would end at -100, which is raised to 0, so short content stays put.
    const double minY = number(m_target, "originY") - number(m_target, "topMargin");
    const double maxY = number(m_target, "originY") + number(m_target, "contentHeight") +
                        number(m_target, "bottomMargin") - m_target->height();
    return {minY, std::max(minY, maxY)};
}

void FieldScroller::moveTo(double contentY) {
    const auto [minY, maxY] = bounds();
    const double next = std::clamp(contentY, minY, maxY);
    if (next != number(m_target, "contentY"))
        m_target->setProperty("contentY", next);
}

void FieldScroller::reveal(QQuickItem* item) {
    if (!m_target || !item)
        return;
    // Focus can go to items elsewhere in the window; only those inside the content are followed.
    // The rect is mapped to the content item because contentY is measured in its coordinates.
    auto* content = m_target->property("contentItem").value<QQuickItem*>();
    if (!content || !content->isAncestorOf(item))
        return;
    const QRectF rect = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const auto [minY, maxY] = bounds();
    moveTo(contentYRevealing(number(m_target, "contentY"), m_target->height(), minY, maxY, rect,
                             m_margin));
}

void FieldScroller::followFocus() {
    if (m_window)
        reveal(m_window->activeFocusItem());
}

} // namespace brinka
