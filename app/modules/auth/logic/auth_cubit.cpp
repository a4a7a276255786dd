/*
 * Drives sign-in, registration and the check of a stored session, and publishes loading, success
 * and error states for the views. The login and register tasks publish through publish() and must
 * confirm that the cubit still exists after each wait before touching it. Session validation
 * changes no published state: it asks the auth service, tries one refresh if the token is refused,
 * and signs out only if that fails while connected. Both good outcomes end in
 * registerFetchedProfile(), which fills the shared profile store.
 */
#include "modules/auth/logic/auth_cubit.h"

#include "core/logging/log_categories.h"

#include "core/helpers/publish_state.h"

#include "core/di/service_registry.h"
#include "core/networking/backend_errors.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"

#include <QDebug>
#include <QPointer>

namespace brinka {

AuthCubit::AuthCubit(QObject* parent)
    : AuthCubit(sl().getShared<AuthRepo>(), sl().getShared<ConfigsCubit>(), parent) {}

AuthCubit::AuthCubit(std::shared_ptr<AuthRepo> repo, std::shared_ptr<ConfigsCubit> configs,
                     QObject* parent)
    : QObject(parent), m_repo(std::move(repo)), m_configs(std::move(configs)) {}

AuthCubit::~AuthCubit() = default;

// Pairs each watched field with its change signal, so a field added to AuthState needs its own
// pair here for bindings to follow it.
void AuthCubit::publish(AuthState next) {
    publishState(this, m_state, std::move(next),
                 watch(&AuthState::status, &AuthCubit::statusChanged),
                 watch(&AuthState::errorMessage, &AuthCubit::errorMessageChanged));
}

QCoro::Task<bool> AuthCubit::loginTask(QString email, QString password) {
    // The cubit can be destroyed while the request is under way. The guarded pointer then reads
    // null, and m_state must not be touched after the wait.
    QPointer<AuthCubit> self(this);
    publish(m_state.copyWith(UiStatus::loading));
    const auto result = co_await m_repo->signIn(email, password);
    // On success the new session moves the router on; nothing to publish.
    if (self && !result)
        publish(m_state.copyWith(UiStatus::error, result.error().message));
    // After a success the published status is still loading, so callers should take the outcome
    // from this return value.
    co_return bool(result);
}

QCoro::Task<bool> AuthCubit::registerTask(QString email, QString password, QString fullName) {
    QPointer<AuthCubit> self(this);
    publish(m_state.copyWith(UiStatus::loading));
    UserModel user;
    user.email = email;
    user.password = password;
    user.fullName = fullName;
    // Unlike a login, a successful registration is published, because this task does not count on
    // a new session to move the view on.
    const auto result = co_await m_repo->registerUser(user);
    if (!self)
        co_return bool(result);
    if (result)
        publish(m_state.copyWith(UiStatus::success));
    else
        publish(m_state.copyWith(UiStatus::error, result.error().message));
    co_return bool(result);
}

// Uses only the repo passed in and no member, so it can finish even if the cubit is gone.
QCoro::Task<void> AuthCubit::registerFetchedProfile(std::shared_ptr<AuthRepo> repo) {
    const auto profile = co_await repo->fetchProfile();
    // The user may have signed out (or another user in) while the profile
    // was on its way: it then belongs to no one signed in here.
    const auto user = repo->sessionUser();
    // If user A's profile arrives after B has signed in, the ids differ and it is dropped. A
    // profile without an id is dropped too, as it never equals a user's id.
    if (profile && (!user || user->id != profile->id)) {
        qCDebug(lcAuth).noquote() << QStringLiteral(
            "profile fetched for a session that ended: not kept");
        co_return;
    }
    if (profile) {
        registerProfile(*profile);
        qCDebug(lcAuth).noquote() << QStringLiteral("profile registered from the backend");
    } else {
        // A failed fetch is only logged; a profile registered earlier stays in place.
        qCDebug(lcAuth).noquote() << QStringLiteral("profile fetch failed: ") +
                                         profile.error().message;
    }
}

QCoro::Task<void> AuthCubit::validateSession() {
    // An offline start keeps the stored session as it is.
    if (m_configs && m_configs->internetState() == InternetState::notConnected)
        co_return;
    // Local copies keep both objects alive across the waits below, so nothing after this point
    // reads a member.
    auto repo = m_repo;
    auto configs = m_configs;
    // The refusal is stored and handled after the try block because C++ does not allow co_await
    // inside a catch handler, and the refresh has to be awaited.
    std::optional<QString> authError;
    try {
        co_await repo->checkSession();
    } catch (const AuthException& error) {
        authError = error.message;
    } catch (const std::exception& error) {
        // Not an answer about the token (offline, time-out): leave it be.
        qCDebug(lcAuth).noquote() << QStringLiteral("session check failed: ") +
                                         QString::fromUtf8(error.what());
        co_return;
    }
    if (!authError) {
        qCDebug(lcAuth).noquote() << QStringLiteral("--- session valid, user verified --");
        co_await registerFetchedProfile(repo);
        co_return;
    }
    qCDebug(lcAuth).noquote() << QStringLiteral("session invalid: ") + *authError;
    // Here any exception counts as a failed refresh, including a lost connection, which is why the
    // network state is read again before signing out.
    std::optional<QString> refreshError;
    try {
        co_await repo->refreshSession();
    } catch (const std::exception& error) {
        refreshError = QString::fromUtf8(error.what());
    }
    if (!refreshError) {
        qCDebug(lcAuth).noquote() << QStringLiteral("refreshed session successfully");
        co_await registerFetchedProfile(repo);
        co_return;
    }
    qCDebug(lcAuth).noquote() << QStringLiteral("failed to refresh session ") + *refreshError;
    // Without a confirmed connection, or without a configs object, the session is kept, so the
    // next validation can try again.
    if (configs && configs->internetState() == InternetState::connected) {
        try {
            co_await repo->logout();
        } catch (const std::exception& error) {
            qCDebug(lcAuth).noquote()
                << QStringLiteral("sign-out failed: ") + QString::fromUtf8(error.what());
        }
    }
}

} // namespace brinka
