/*
 * Mirrors the current profile's name and e-mail into properties and runs sign-out as a coroutine.
 * The profile is read on construction and again only through refresh(), which signOut() does not
 * call. The signing-out flag is raised before the coroutine starts and blocks a second run until
 * it ends.
 */
#include "modules/home/view/home_stand_in.h"

#include "core/di/di.h"
#include "core/di/service_registry.h"
#include "modules/auth/data/auth_repo.h"

#include <QCoroTask>
#include <QDebug>
#include <QPointer>

namespace brinka {

HomeStandIn::HomeStandIn(QObject* parent) : QObject(parent) {
    refresh();
}

void HomeStandIn::refresh() {
    const auto profile = currentProfile();
    const QString name = profile ? profile->fullName.value_or(QString()) : QString();
    const QString mail = profile ? profile->email.value_or(QString()) : QString();
    if (name == m_fullName && mail == m_email)
        return;
    m_fullName = name;
    m_email = mail;
    emit profileChanged();
}

void HomeStandIn::setSigningOut(bool value) {
    if (value == m_signingOut)
        return;
    m_signingOut = value;
    emit signingOutChanged();
}

void HomeStandIn::signOut() {
    if (m_signingOut || !sl().isRegistered<AuthRepo>())
        return;
    setSigningOut(true);
    // The closure is gone once the coroutine suspends, so it captures nothing; parameters are kept
    // in the coroutine's frame.
    auto run = [](QPointer<HomeStandIn> self, std::shared_ptr<AuthRepo> repo) -> QCoro::Task<void> {
        std::optional<QString> error;
        try {
            co_await repo->logout();
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        // This object may have been destroyed while logout() was pending.
        if (!self)
            co_return;
        self->setSigningOut(false);
        if (error) {
            qDebug().noquote() << QStringLiteral("sign-out failed: ") + *error;
            emit self->signOutFailed(*error);
        }
    };
    run(QPointer<HomeStandIn>(this), sl().getShared<AuthRepo>());
}

} // namespace brinka
