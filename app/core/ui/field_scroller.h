#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <utility>

class QQuickWindow;
class QWheelEvent;

namespace brinka {

// The new top of a view `viewHeight` high showing content from `minY` to
// `maxY` (its top edge positions), now at `contentY`, that brings `rect` (in
// content coordinates) into view with `margin` around it; unchanged when it
// shows already. A rect taller than the view shows its top.
[[nodiscard]] double contentYRevealing(double contentY, double viewHeight, double minY,
                                       double maxY, const QRectF& rect, double margin);

// Keeps a form's scrolling fields usable by mouse and keyboard: the wheel
// scrolls the `target` Flickable even inside a modal dialog (Qt 6.4 hands
// a modal popup's wheel events to none of the items in it), and the field
// that takes the keyboard focus (Tab) is scrolled into view.
class FieldScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    // Space kept around a revealed field.
    Q_PROPERTY(double margin MEMBER m_margin NOTIFY marginChanged)
public:
    explicit FieldScroller(QObject* parent = nullptr);

    [[nodiscard]] QQuickItem* target() const;
    void setTarget(QQuickItem* target);

    // Scrolls so that `item` (inside the target's content) is in view.
    Q_INVOKABLE void reveal(QQuickItem* item);

signals:
    void targetChanged();
    void marginChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    void followFocus();
    bool scroll(const QWheelEvent& wheel);
    // Whether the point (window coordinates) is on the target, with nothing
    // drawn over it there.
    [[nodiscard]] bool isOnTarget(const QPointF& scenePos) const;
    // The target's lowest and highest contentY.
    [[nodiscard]] std::pair<double, double> bounds() const;
    void moveTo(double contentY);

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChange;
    QMetaObject::Connection m_focusChange;
    double m_margin = 16;
};

} // namespace brinka
