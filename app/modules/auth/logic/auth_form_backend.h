#pragma once

#include "modules/auth/logic/auth_cubit.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// The sign-in and registration forms' state: a property per field, the
// fields' rules checked on submit, and the outcome of the form's own
// request (succeeded() or failed(message)).
class AuthFormBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The state holder that sends the form.
    Q_PROPERTY(brinka::AuthCubit* cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // Registration (full name, e-mail, a new password) or sign-in.
    Q_PROPERTY(bool registering MEMBER m_registering NOTIFY registeringChanged)
    Q_PROPERTY(QString fullName MEMBER m_fullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    // "" or the translation key of the field's error, from the last submit.
    Q_PROPERTY(QString nameErrorKey READ nameErrorKey NOTIFY errorsChanged)
    Q_PROPERTY(QString emailErrorKey READ emailErrorKey NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordErrorKey READ passwordErrorKey NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit AuthFormBackend(QObject* parent = nullptr);

    [[nodiscard]] AuthCubit* cubit() const { return m_cubit; }
    void setCubit(AuthCubit* cubit);
    [[nodiscard]] QString nameErrorKey() const { return m_nameError; }
    [[nodiscard]] QString emailErrorKey() const { return m_emailError; }
    [[nodiscard]] QString passwordErrorKey() const { return m_passwordError; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // Checks the fields and sends the form; false when a field is refused
    // (its error key tells why), no state holder is set or a request is
    // under way.
    Q_INVOKABLE bool submit();
    // Sends the form as it is and reports the outcome through the signals.
    QCoro::Task<bool> submitTask();

signals:
    void cubitChanged();
    void registeringChanged();
    void fullNameChanged();
    void emailChanged();
    void passwordChanged();
    void errorsChanged();
    void busyChanged();
    void succeeded();
    // `message`: the backend's reason, or "" when it gave none.
    void failed(const QString& message);

private:
    void setBusy(bool busy);

    QPointer<AuthCubit> m_cubit;
    bool m_registering = false;
    QString m_fullName;
    QString m_email;
    QString m_password;
    QString m_nameError;
    QString m_emailError;
    QString m_passwordError;
    bool m_busy = false;
};

} // namespace brinka
