/*
 * Checks the form's fields, guards kept changes and sends the form through the cubit. submit()
 * runs the checks in order and starts submitTask() without waiting, so its true means started, and
 * the outcome arrives later as succeeded() or failed(). submitDiscardingKeptChanges() takes the
 * same path with a flag that skips the question about kept changes.
 */
#include "modules/auth/logic/auth_form_backend.h"

#include "core/services/sync/local_mirror_guard.h"
#include "modules/auth/view/auth_form_validation.h"

#include <utility>

namespace brinka {

AuthFormBackend::AuthFormBackend(QObject* parent) : QObject(parent) {}

void AuthFormBackend::setCubit(AuthCubit* cubit) {
    if (m_cubit == cubit)
        return;
    m_cubit = cubit;
    emit cubitChanged();
}

void AuthFormBackend::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

bool AuthFormBackend::submit() {
    m_nameError = m_registering ? AuthValidation::fullName(m_fullName) : QString();
    m_emailError = AuthValidation::email(m_email);
    m_passwordError = m_registering ? AuthValidation::registerPassword(m_password)
                                    : AuthValidation::loginPassword(m_password);
    // Emitted for a valid form too, so that errors of an earlier submit disappear.
    emit errorsChanged();
    if (!m_nameError.isEmpty() || !m_emailError.isEmpty() || !m_passwordError.isEmpty() ||
        !m_cubit || m_busy)
        return false;
    const bool discardAgreed = std::exchange(m_discardKeptChanges, false);
    if (!discardAgreed) {
        const QString owner =
            LocalMirrorGuard::ownerWhoseChangesWouldGo(m_keptChanges, m_email, m_registering);
        if (!owner.isEmpty()) {
            emit keptChangesAtStake(m_keptChanges, owner);
            return false;
        }
    }
    submitTask();
    return true;
}

bool AuthFormBackend::submitDiscardingKeptChanges() {
    m_discardKeptChanges = true;
    const bool sent = submit();
    // submit() returns before using up the flag when a check fails; without this reset the consent
    // would carry over to a later submit().
    m_discardKeptChanges = false;
    return sent;
}

QCoro::Task<bool> AuthFormBackend::submitTask() {
    QPointer<AuthFormBackend> self(this);
    QPointer<AuthCubit> cubit = m_cubit;
    if (!cubit)
        co_return false;
    setBusy(true);
    // The e-mail is sent without surrounding white space.
    const QString email = m_email.trimmed();
    bool done = false;
    if (m_registering)
        done = co_await cubit->registerTask(email, m_password, m_fullName);
    else
        done = co_await cubit->loginTask(email, m_password);
    // The form may have been destroyed while the request ran; its members can't be touched before
    // this test.
    if (!self)
        co_return done;
    setBusy(false);
    if (done)
        emit succeeded();
    else
        emit failed(cubit ? cubit->errorMessage() : QString());
    co_return done;
}

} // namespace brinka
