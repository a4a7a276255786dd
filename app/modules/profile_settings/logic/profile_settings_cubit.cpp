/*
 * Edits a copy of the profile held in one state value, and runs the requests that save it, send a
 * reset mail or ask for deletion. A change copies m_state, alters the copy and hands it to
 * publish(). The three request coroutines share one path: publish loading, await the repository,
 * stop if the cubit is gone, then write the result into a fresh copy of the state. ReminderCubit
 * stands apart and only loads the reminder settings from the cache.
 */
#include "modules/profile_settings/logic/profile_settings_cubit.h"

#include "core/helpers/publish_state.h"

#include "core/di/service_registry.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/files_service/data/file_value.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"

#include <QJsonObject>
#include <QPointer>

namespace brinka {

// Without a registered AuthRepo the pointer is null: editing still works, and save(),
// resetPassword() and requestDeletion() do nothing.
ProfileSettingsCubit::ProfileSettingsCubit(QObject* parent)
    : ProfileSettingsCubit(sl().isRegistered<AuthRepo>() ? sl().getShared<AuthRepo>() : nullptr,
                           parent) {}

ProfileSettingsCubit::ProfileSettingsCubit(std::shared_ptr<AuthRepo> repo, QObject* parent)
    : QObject(parent), m_repo(std::move(repo)) {
    init();
}

void ProfileSettingsCubit::publish(ProfileSettingsState next) {
    using S = ProfileSettingsState;
    using C = ProfileSettingsCubit;
    // Pairs each state field with its own change signal. A field added to ProfileSettingsState
    // needs a watch here too if views are to follow it.
    publishState(this, m_state, std::move(next), watch(&S::user, &C::userChanged),
                 watch(&S::avatarData, &C::avatarDataChanged),
                 watch(&S::saveStatus, &C::saveStatusChanged),
                 watch(&S::resetPasswordStatus, &C::resetPasswordStatusChanged),
                 watch(&S::deleteAccountStatus, &C::deleteAccountStatusChanged),
                 watch(&S::errorMessage, &C::errorMessageChanged),
                 watch(&S::successMessage, &C::successMessageChanged));
}

QString ProfileSettingsCubit::fullName() const {
    return m_state.user ? m_state.user->fullName.value_or(QString()) : QString();
}

QString ProfileSettingsCubit::email() const {
    return m_state.user ? m_state.user->email.value_or(QString()) : QString();
}

// Starts the editing copy over from the stored profile. Called again later, it drops unsaved name,
// e-mail and avatar edits but leaves the statuses and messages as they are.
void ProfileSettingsCubit::init() {
    auto next = m_state;
    next.user = currentProfile();
    const QString avatar = next.user ? next.user->avatar.value_or(QString()) : QString();
    next.avatarData = avatar.isEmpty() ? FileData::empty() : FileData::fromUploadedUrl(avatar);
    publish(next);
}

// Ignored without a profile, since there is no user to hold the name. The text is kept as typed,
// spaces included; saveChanges() trims it.
void ProfileSettingsCubit::onNameChanged(const QString& text) {
    if (!m_state.user)
        return;
    auto next = m_state;
    next.user->fullName = text;
    publish(next);
}

void ProfileSettingsCubit::onEmailChanged(const QString& text) {
    if (!m_state.user)
        return;
    auto next = m_state;
    next.user->email = text;
    publish(next);
}

// Unlike the name and e-mail, the avatar lives beside the user in the state, so it can change
// without a profile. The edit stays local until saveChanges().
void ProfileSettingsCubit::onAvatarChanged(const FileData& data) {
    auto next = m_state;
    next.avatarData = data;
    publish(next);
}

// Wraps the avatar in a FileValue so QML can carry it; setAvatar() does the reverse.
QVariant ProfileSettingsCubit::avatarDataValue() const {
    return QVariant::fromValue(FileValue(m_state.avatarData));
}

void ProfileSettingsCubit::setAvatar(const QVariant& value) {
    onAvatarChanged(FileValue::fromVariant(value));
}

void ProfileSettingsCubit::onAvatarDeleted() {
    onAvatarChanged(FileData::empty());
}

// The one place that drops the messages: starting a request leaves the earlier ones standing. A
// request under way is not cancelled and still publishes its result afterwards.
void ProfileSettingsCubit::clearStatus() {
    auto next = m_state;
    next.saveStatus = next.resetPasswordStatus = next.deleteAccountStatus = UiStatus::initial;
    next.errorMessage.reset();
    next.successMessage.reset();
    publish(next);
}

QCoro::Task<void> ProfileSettingsCubit::saveChanges() {
    QPointer<ProfileSettingsCubit> self(this);
    // Name and address are copied before the await, so the request carries the values from the
    // moment of saving.
    const QString name = fullName().trimmed();
    const QString mail = email().trimmed();
    auto next = m_state;
    // Checked after trimming, so a name of three spaces is empty. With both empty, the name's
    // message is shown.
    if (name.isEmpty() || mail.isEmpty()) {
        next.saveStatus = UiStatus::error;
        next.errorMessage = name.isEmpty() ? QStringLiteral("Name cannot be empty.")
                                           : QStringLiteral("Email cannot be empty.");
        publish(next);
        co_return;
    }
    next.saveStatus = UiStatus::loading;
    publish(next);
    // A removed avatar is saved as no avatar.
    const auto avatar = m_state.avatarData.status == FileStatus::uploaded
                            ? m_state.avatarData.uploadedUrl
                            : std::nullopt;
    // The local copy lives in the coroutine's frame and keeps the repository alive if the cubit is
    // destroyed during the request.
    auto repo = m_repo;
    const auto result = co_await repo->updateProfile(avatar, mail, name);
    // The cubit can be destroyed while the request runs; m_state must not be touched after that.
    if (!self)
        co_return;
    // Copied again after the wait: the avatar or another request's status may have changed
    // meanwhile, and publishing the earlier copy would undo that.
    next = m_state;
    if (result) {
        next.saveStatus = UiStatus::success;
        // The user returned by the repository replaces the edited copy, so the fields then show
        // its values.
        next.user = *result;
        next.successMessage = QStringLiteral("Profile updated successfully!");
    } else {
        next.saveStatus = UiStatus::error;
        next.errorMessage = result.error().message.isEmpty()
                                ? QStringLiteral("Failed to update profile.")
                                : result.error().message;
    }
    publish(next);
}

QCoro::Task<void> ProfileSettingsCubit::requestPasswordReset() {
    QPointer<ProfileSettingsCubit> self(this);
    // Taken from the edited copy, so an address typed but not yet saved is the one used.
    const QString mail = email().trimmed();
    auto next = m_state;
    if (mail.isEmpty()) {
        next.resetPasswordStatus = UiStatus::error;
        next.errorMessage = QStringLiteral("Please enter a valid email address first.");
        publish(next);
        co_return;
    }
    next.resetPasswordStatus = UiStatus::loading;
    publish(next);
    auto repo = m_repo;
    const auto result = co_await repo->requestPasswordReset(mail);
    if (!self)
        co_return;
    next = m_state;
    if (result) {
        next.resetPasswordStatus = UiStatus::success;
        // Names the address the request was made for, even if the field has been edited since.
        next.successMessage = QStringLiteral("Password reset email sent to ") + mail +
                              QStringLiteral(" successfully!");
    } else {
        next.resetPasswordStatus = UiStatus::error;
        next.errorMessage = result.error().message.isEmpty()
                                ? QStringLiteral("Failed to send reset link.")
                                : result.error().message;
    }
    publish(next);
}

// Follows the same path as the other two requests, but has no input to check and so goes straight
// to loading.
QCoro::Task<void> ProfileSettingsCubit::deleteAccount() {
    QPointer<ProfileSettingsCubit> self(this);
    auto next = m_state;
    next.deleteAccountStatus = UiStatus::loading;
    publish(next);
    // The request is recorded on the backend; success only once it is.
    auto repo = m_repo;
    const auto result = co_await repo->requestAccountDeletion();
    if (!self)
        co_return;
    next = m_state;
    if (result) {
        // Success sets the status alone, with no successMessage and no signing out; a view has to
        // react to deleteAccountStatus.
        next.deleteAccountStatus = UiStatus::success;
    } else {
        next.deleteAccountStatus = UiStatus::error;
        // An empty message would show no toast at all.
        next.errorMessage = result.error().message.isEmpty()
                                ? QStringLiteral("Failed to send the deletion request.")
                                : result.error().message;
    }
    publish(next);
}

QJsonObject ReminderState::toJson() const {
    return {{QStringLiteral("isEnabled"), isEnabled},
            {QStringLiteral("hour"), hour},
            {QStringLiteral("minute"), minute}};
}

ReminderCubit::ReminderCubit(QObject* parent) : QObject(parent) {
    ReminderState loaded;
    // The fallbacks equal ReminderState's own defaults (off, 20:00), so with nothing stored the
    // loaded value matches m_state and no signal is sent.
    loaded.isEnabled = CacheHelper::getBool(prefs::reminderEnabled, false);
    loaded.hour = static_cast<int>(CacheHelper::getInt(prefs::reminderHour, 20));
    loaded.minute = static_cast<int>(CacheHelper::getInt(prefs::reminderMinute, 0));
    if (loaded != m_state) {
        m_state = loaded;
        emit stateChanged();
    }
}

} // namespace brinka
