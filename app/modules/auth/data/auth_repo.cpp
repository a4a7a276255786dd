/*
 * Carries out the account operations against the Supabase client: signing in and up, reading and
 * changing the profile, and requesting a reset or deletion. Most operations run inside
 * resolveSupabaseAsync() and hand back an Either, whereas checkSession(), refreshSession() and
 * logout() let exceptions reach the caller, who has to catch them. The client holds the session,
 * and the profile store holds the registered profile. Only updateProfile() writes to that store
 * here; after the other operations, registering or clearing the profile is up to the caller.
 */
#include "modules/auth/data/auth_repo.h"

#include "core/config/build_settings.h"
#include "core/helpers/json_read.h"
#include "core/networking/resolve_async.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/profile_store.h"

namespace brinka {

namespace {

// Fills only the id, email and name, the last read from the "full_name" metadata that
// registerUser() and updateProfile() write. Avatar, creation date and storage usage stay unset.
UserModel userFromAuth(const AuthUser& user) {
    UserModel model;
    model.id = user.id;
    model.email = user.email;
    model.fullName = user.metadataText(QStringLiteral("full_name"));
    return model;
}

} // namespace


std::optional<AuthUser> AuthRepo::sessionUser() const {
    return m_client->currentUser();
}

// The local copy of the shared pointer keeps the client alive while the request is suspended, even
// if this repo is destroyed meanwhile. The returned value is dropped, since only whether the call
// throws matters.
QCoro::Task<void> AuthRepo::checkSession() {
    const auto client = m_client;
    (void)co_await client->getUser();
}

QCoro::Task<void> AuthRepo::refreshSession() {
    const auto client = m_client;
    (void)co_await client->refreshSession();
}

AuthRepo::AuthRepo(std::shared_ptr<SupabaseClient> client) : m_client(std::move(client)) {}

QCoro::Task<Either<UserModel>> AuthRepo::signIn(QString email, QString password) {
    // The lambda borrows the email and password by reference. That holds because they live in this
    // coroutine's frame, which waits here until the lambda has finished.
    auto signedIn = co_await resolveSupabaseAsync([&]() -> QCoro::Task<AuthUser> {
        const auto response = co_await m_client->signInWithPassword(email, password);
        co_return *response.user;
    });
    if (!signedIn)
        co_return std::unexpected(signedIn.error());
    // A profile row that cannot be read never fails the sign-in.
    auto profile = co_await fetchProfile();
    if (profile)
        co_return *profile;
    // Fallback built from the sign-in answer, so the caller still gets an id, email and name when
    // the profile row could not be read.
    co_return userFromAuth(*signedIn);
}

// A missing email or password is sent as an empty text, and a missing name as JSON null.
QCoro::Task<Either<UserModel>> AuthRepo::registerUser(UserModel user) {
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<UserModel> {
        const QString email = user.email.value_or(QString());
        QJsonObject metadata;
        metadata.insert(QStringLiteral("full_name"), json::orNull(user.fullName));
        metadata.insert(QStringLiteral("email"), email);
        const auto response =
            co_await m_client->signUp(email, user.password.value_or(QString()), metadata);
        // An answer without a user still counts as success, but the model is empty, so callers
        // must not rely on its id.
        if (!response.user)
            co_return UserModel{};
        co_return userFromAuth(*response.user);
    });
}

QCoro::Task<void> AuthRepo::logout() {
    co_await m_client->signOut();
}

// Needs both a session and a user in the client; otherwise it fails at once with an empty message
// and sends no request. The select also embeds the user's storage usage row, so one request brings
// both.
QCoro::Task<Either<UserModel>> AuthRepo::fetchProfile() {
    const auto user = m_client->currentUser();
    if (!m_client->currentSession() || !user)
        co_return left(QString());
    const QString userId = user->id;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<UserModel> {
        const auto row = co_await m_client->from(QStringLiteral("profiles"))
                             .select(QStringLiteral("*, user_storage_usage!user_id(*)"))
                             .eq(QStringLiteral("id"), userId)
                             .single()
                             .execute();
        co_return UserModel::fromJson(row.toObject());
    });
}

QCoro::Task<Either<StorageUsage>> AuthRepo::fetchUserStorageUsage() {
    // The id comes from the registered profile, not from the client's session as in
    // fetchProfile(), so a profile should be registered before this is called.
    const QString userId = currentUserId().value_or(QString());
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<StorageUsage> {
        const auto row = co_await m_client->from(QStringLiteral("user_storage_usage"))
                             .select(QStringLiteral("*"))
                             .eq(QStringLiteral("user_id"), userId)
                             .single()
                             .execute();
        co_return StorageUsage::fromJson(row.toObject());
    });
}

// Changes the auth user first and the profile row second, so a failure in the first step leaves
// the row untouched. The user is copied before either request, which keeps the row filter on the
// same id throughout.
QCoro::Task<Either<UserModel>> AuthRepo::updateProfile(std::optional<QString> avatarUrl,
                                                       QString email, QString fullName) {
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<UserModel> {
        const auto user = m_client->currentUser();
        if (!user)
            throw AuthException(std::nullopt, QStringLiteral("User is not authenticated"));
        QJsonObject metadata;
        metadata.insert(QStringLiteral("full_name"), fullName);
        metadata.insert(QStringLiteral("avatar_url"), json::orNull(avatarUrl));
        // The email is sent only when it differs from the current one; otherwise nullopt leaves it
        // out of the change. A user without an email compares as an empty text.
        const bool emailChanged = email != user->email.value_or(QString());
        co_await m_client->updateUser(emailChanged ? std::optional<QString>(email) : std::nullopt,
                                      metadata);
        QJsonObject columns;
        columns.insert(QStringLiteral("full_name"), fullName);
        columns.insert(QStringLiteral("avatar_url"), json::orNull(avatarUrl));
        const auto query = m_client->from(QStringLiteral("profiles"))
                               .update(columns)
                               .eq(QStringLiteral("id"), user->id)
                               .select(QStringLiteral("*"))
                               .single();
        const auto row = co_await query.execute();
        auto profile = UserModel::fromJson(row.toObject());
        // Registered only after the row came back, so the views following the profile see the
        // stored values, not the submitted ones.
        registerProfile(profile);
        co_return profile;
    });
}

QCoro::Task<Either<void>> AuthRepo::requestPasswordReset(QString email) {
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<void> {
        co_await m_client->resetPasswordForEmail(email,
                                                 QString::fromUtf8(build::passwordResetRedirect));
    });
}

// Calls a server function with an empty parameter object. The session and the registered profile
// are not touched here, so the user stays signed in after a successful request.
QCoro::Task<Either<void>> AuthRepo::requestAccountDeletion() {
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<void> {
        const QJsonObject noParameters;
        co_await m_client->rpc(QStringLiteral("request_account_deletion"), noParameters);
    });
}

} // namespace brinka
