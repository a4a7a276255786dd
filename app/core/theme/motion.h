#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brinka {

// Whether looping animations may run: only while the app is the active one
// (a window of it has focus, so it is shown) and the user has not asked for
// reduced motion. An idle app in the background then draws nothing.
class Motion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool loopsRunning READ loopsRunning NOTIFY loopsRunningChanged)
public:
    // The instance QML sees as its singleton.
    static Motion* create(QQmlEngine*, QJSEngine*);
    // Reads the stored preference and follows the application's state.
    explicit Motion(QObject* parent = nullptr);

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    [[nodiscard]] bool loopsRunning() const { return m_active && !m_reduceMotion; }

    // Stores the preference ("reduceMotion").
    void setReduceMotion(bool reduce);
    void setApplicationState(Qt::ApplicationState state);

signals:
    void reduceMotionChanged();
    void loopsRunningChanged();

private:
    void update(bool active, bool reduce);

    bool m_active = false;
    bool m_reduceMotion = false;
};

// QML's singleton "Motion": the one instance create() hands out, never
// one the engine constructs itself.
struct MotionForeign {
    Q_GADGET
    QML_FOREIGN(brinka::Motion)
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
public:
    static Motion* create(QQmlEngine* qml, QJSEngine* js) { return Motion::create(qml, js); }
};

} // namespace brinka
