#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// Tells when a press lands anywhere in the window outside `target`, without
// taking the press from whatever is under it (a tap outside an inline field
// both closes the field and reaches the button that was tapped).
class OutsideTapWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    explicit OutsideTapWatcher(QObject* parent = nullptr);

    [[nodiscard]] QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);

signals:
    void targetChanged();
    void activeChanged();
    void tappedOutside();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    [[nodiscard]] bool isOutside(QPointF scenePosition) const;

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    bool m_active = true;
};

} // namespace brinka
