#pragma once

#include "core/networking/failure_model.h"
#include "core/supabase/auth_session.h"
#include "modules/auth/data/user_model.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace brinka {

class SupabaseClient;

// Everything that talks to the authentication server and the profile rows.
// Its operations are virtual so that view tests can answer them.
class AuthRepo {
public:
    explicit AuthRepo(std::shared_ptr<SupabaseClient> client);
    virtual ~AuthRepo() = default;

    virtual QCoro::Task<Either<UserModel>> signIn(QString email, QString password);
    virtual QCoro::Task<Either<UserModel>> registerUser(UserModel user);
    // Errors reach the caller.
    virtual QCoro::Task<void> logout();
    virtual QCoro::Task<Either<UserModel>> fetchProfile();
    virtual QCoro::Task<Either<StorageUsage>> fetchUserStorageUsage();
    virtual QCoro::Task<Either<UserModel>> updateProfile(std::optional<QString> avatarUrl,
                                                         QString email, QString fullName);
    virtual QCoro::Task<Either<void>> requestPasswordReset(QString email);
    // Records the user's request to delete the account on the backend.
    virtual QCoro::Task<Either<void>> requestAccountDeletion();

    // The user of the session the client holds now, if any.
    [[nodiscard]] std::optional<AuthUser> sessionUser() const;
    // Asks the auth service whether the session's token is still good;
    // throws AuthException when it is not, another exception when it could
    // not tell (offline).
    QCoro::Task<void> checkSession();
    // Trades the refresh token for a new session; throws when refused.
    QCoro::Task<void> refreshSession();

private:
    std::shared_ptr<SupabaseClient> m_client;
};

} // namespace brinka
