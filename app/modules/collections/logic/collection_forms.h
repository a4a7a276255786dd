#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brinka {

// What the collection forms accept: the inline add field takes any name
// that is not empty (spaces included, as typed); the edit dialog trims the
// name and refuses a blank one.
class CollectionForms : public QObject {
    Q_OBJECT
public:
    // The instance QML sees as its singleton.
    static CollectionForms* create(QQmlEngine*, QJSEngine*);
    using QObject::QObject;

    Q_INVOKABLE [[nodiscard]] static bool canAddName(const QString& text) {
        return !text.isEmpty();
    }
    // The edit dialog's answer: { name: the trimmed name, icon: the emoji }
    // (no "icon" without an emoji), or null while the trimmed name is empty.
    Q_INVOKABLE [[nodiscard]] static QVariant editResult(const QString& name, const QString& icon);
};

// QML's singleton "CollectionForms": the one instance create() hands out, never
// one the engine constructs itself.
struct CollectionFormsForeign {
    Q_GADGET
    QML_FOREIGN(brinka::CollectionForms)
    QML_NAMED_ELEMENT(CollectionForms)
    QML_SINGLETON
public:
    static CollectionForms* create(QQmlEngine* qml, QJSEngine* js) {
        return CollectionForms::create(qml, js);
    }
};

} // namespace brinka
