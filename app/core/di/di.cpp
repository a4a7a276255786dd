/*
 * Keeps the current profile in the service registry twice, as a plain UserModel for lookups and
 * inside a ProfileNotifier for listeners. Registering and clearing change both before announcing
 * it through profileEvents, so a listener that reads the profile sees the new state.
 */
#include "core/di/di.h"

#include "core/di/service_registry.h"

namespace brinka {

ProfileEvents& profileEvents() {
    static ProfileEvents events;
    return events;
}

void registerProfile(const UserModel& model) {
    auto& registry = sl();
    if (registry.isRegistered<UserModel>())
        registry.unregister<UserModel>();
    registry.registerSingleton<UserModel>(std::make_shared<UserModel>(model));
    // An existing notifier is updated, not replaced, so objects connected to it stay connected.
    // The UserModel is already the new one when valueChanged fires.
    if (registry.isRegistered<ProfileNotifier>())
        registry.get<ProfileNotifier>().setValue(model);
    else
        registry.registerSingleton<ProfileNotifier>(std::make_shared<ProfileNotifier>(model));
    emit profileEvents().changed();
}

void clearProfile() {
    auto& registry = sl();
    if (registry.isRegistered<UserModel>())
        registry.unregister<UserModel>();
    if (registry.isRegistered<ProfileNotifier>())
        registry.unregister<ProfileNotifier>();
    emit profileEvents().changed();
}

std::optional<UserModel> currentProfile() {
    if (!sl().isRegistered<UserModel>())
        return std::nullopt;
    // Returns a copy, which stays valid after the profile is replaced or cleared.
    return sl().get<UserModel>();
}

std::optional<QString> currentUserId() {
    const auto profile = currentProfile();
    if (!profile)
        return std::nullopt;
    return profile->id;
}

} // namespace brinka
