#pragma once

#include "core/networking/failure_model.h"
#include "modules/auth/data/user_model.h"

#include <QCoroTask>
#include <memory>

namespace brinka {

class SupabaseClient;

// Everything that talks to the authentication server and the profile rows.
// Its operations are virtual so that view tests can answer them.
class AuthRepo {
public:
    // Looks the backend client up in the registry.
    AuthRepo();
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

    [[nodiscard]] SupabaseClient& client() { return *m_client; }

private:
    std::shared_ptr<SupabaseClient> m_client;
};

} // namespace brinka
