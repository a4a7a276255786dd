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
    // How many changes made on this device wait to be sent (kept from a
    // session the backend ended); set by the page.
    Q_PROPERTY(int keptChanges MEMBER m_keptChanges NOTIFY keptChangesChanged)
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
    // under way. Signing in to another account, or registering one, while
    // changes of the device's account wait would discard them: the form
    // asks first (keptChangesAtStake) and is not sent.
    Q_INVOKABLE bool submit();
    // submit() once the user agreed that the waiting changes go.
    Q_INVOKABLE bool submitDiscardingKeptChanges();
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
    void keptChangesChanged();
    // `waiting` changes of `owner` (an e-mail) would be discarded.
    void keptChangesAtStake(int waiting, const QString& owner);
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
    int m_keptChanges = 0;
    bool m_discardKeptChanges = false;
};

} // namespace brinka
