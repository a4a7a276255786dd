#pragma once

#include "core/networking/failure_model.h"
#include "modules/auth/data/user_model.h"

#include <QCoroTask>
#include <memory>

namespace brinka {

class SupabaseClient;

// Everything that talks to the authentication server and the profile rows.
class AuthRepo {
public:
    // Looks the backend client up in the registry.
    AuthRepo();
    explicit AuthRepo(std::shared_ptr<SupabaseClient> client);

    QCoro::Task<Either<UserModel>> signIn(QString email, QString password);
    QCoro::Task<Either<UserModel>> registerUser(UserModel user);
    // Errors reach the caller.
    QCoro::Task<void> logout();
    QCoro::Task<Either<UserModel>> fetchProfile();
    QCoro::Task<Either<StorageUsage>> fetchUserStorageUsage();
    QCoro::Task<Either<UserModel>> updateProfile(std::optional<QString> avatarUrl, QString email,
                                                 QString fullName);
    QCoro::Task<Either<void>> requestPasswordReset(QString email);
    // Records the user's request to delete the account on the backend.
    QCoro::Task<Either<void>> requestAccountDeletion();

    [[nodiscard]] SupabaseClient& client() { return *m_client; }

private:
    std::shared_ptr<SupabaseClient> m_client;
};

} // namespace brinka
