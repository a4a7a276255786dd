/*
 * Keeps the signed-in profile in one process-wide store and announces changes through changed().
 * The free functions are shortcuts to that store, except profileFromSessionUser(), which only
 * builds a model and registers nothing.
 */
#include "modules/auth/data/profile_store.h"

namespace brinka {

ProfileStore& ProfileStore::instance() {
    static ProfileStore store;
    return store;
}

// Emits even when the new profile equals the old one.
void ProfileStore::set(UserModel profile) {
    m_value = std::move(profile);
    emit changed();
}

// Clearing an empty store stays silent, so repeated calls do not wake listeners.
void ProfileStore::clear() {
    const bool had = m_value.has_value();
    m_value.reset();
    if (had)
        emit changed();
}

void registerProfile(const UserModel& model) {
    ProfileStore::instance().set(model);
}

void clearProfile() {
    ProfileStore::instance().clear();
}

// Returns a copy, which later changes to the store do not affect.
std::optional<UserModel> currentProfile() {
    return ProfileStore::instance().value();
}

std::optional<QString> currentUserId() {
    const auto& profile = ProfileStore::instance().value();
    if (!profile)
        return std::nullopt;
    return profile->id;
}

UserModel profileFromSessionUser(const AuthUser& user) {
    UserModel profile;
    profile.id = user.id;
    profile.email = user.email;
    profile.fullName = user.metadataText(QStringLiteral("full_name"));
    profile.avatar = user.metadataText(QStringLiteral("avatar_url"));
    return profile;
}

} // namespace brinka
