#pragma once

#include "core/supabase/auth_session.h"
#include "modules/auth/data/user_model.h"

#include <QObject>
#include <QString>
#include <optional>

namespace brinka {

// The signed-in user's profile, the one observable that every view and
// request following the profile reads. Empty while no one is signed in.
class ProfileStore : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static ProfileStore& instance();

    [[nodiscard]] const std::optional<UserModel>& value() const { return m_value; }
    void set(UserModel profile);
    void clear();

signals:
    // After every replacement or removal; value() already holds the new state.
    void changed();

private:
    using QObject::QObject;
    std::optional<UserModel> m_value;
};

// The profile built from the session's user when none is registered.
[[nodiscard]] UserModel profileFromSessionUser(const AuthUser& user);

void registerProfile(const UserModel& model);
void clearProfile();

// The signed-in profile, if any.
[[nodiscard]] std::optional<UserModel> currentProfile();
// The signed-in profile's id, if a profile with an id is signed in.
[[nodiscard]] std::optional<QString> currentUserId();

} // namespace brinka
