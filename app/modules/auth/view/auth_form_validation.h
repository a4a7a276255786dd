#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brinka {

// The sign-in and registration form rules. Each returns the translation key
// of the message to show, or "" when the value passes.
namespace AuthValidation {
[[nodiscard]] QString email(const QString& text);
[[nodiscard]] QString loginPassword(const QString& text);
[[nodiscard]] QString registerPassword(const QString& text);
[[nodiscard]] QString fullName(const QString& text);
} // namespace AuthValidation

// The same rules for the views.
class AuthForms : public QObject {
    Q_OBJECT
public:
    // The instance QML sees as its singleton.
    static AuthForms* create(QQmlEngine*, QJSEngine*);
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] QString validateEmail(const QString& text) const {
        return AuthValidation::email(text);
    }
    Q_INVOKABLE [[nodiscard]] QString validateLoginPassword(const QString& text) const {
        return AuthValidation::loginPassword(text);
    }
    Q_INVOKABLE [[nodiscard]] QString validateRegisterPassword(const QString& text) const {
        return AuthValidation::registerPassword(text);
    }
    Q_INVOKABLE [[nodiscard]] QString validateFullName(const QString& text) const {
        return AuthValidation::fullName(text);
    }
    // The e-mail as it is sent: without surrounding white space.
    Q_INVOKABLE [[nodiscard]] QString normalizedEmail(const QString& text) const {
        return text.trimmed();
    }
};

// QML's singleton "AuthForms": the one instance create() hands out, never
// one the engine constructs itself.
struct AuthFormsForeign {
    Q_GADGET
    QML_FOREIGN(brinka::AuthForms)
    QML_NAMED_ELEMENT(AuthForms)
    QML_SINGLETON
public:
    static AuthForms* create(QQmlEngine* qml, QJSEngine* js) { return AuthForms::create(qml, js); }
};

} // namespace brinka
