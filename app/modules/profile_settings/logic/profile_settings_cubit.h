/*
 * Declares the editable profile state behind the settings section and a small reader of the
 * reminder settings. QML edits through the invokable methods and follows the outcome through
 * properties, each tied to a change signal. Its save, reset and deletion calls return at once; the
 * coroutines they start report back through a status and a message. The state is replaced as a
 * whole in publish(), not field by field.
 */
#pragma once

#include "core/networking/state_handler.h"
#include "core/services/files_service/data/file_data.h"
#include "modules/auth/data/user_model.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace brinka {

// A forward declaration is enough here, as a shared_ptr member does not need the complete type.
class AuthRepo;

// Each request has its own status, so one can be loading while another has failed. The two
// messages are shared by the requests, and a later result overwrites an earlier text.
struct ProfileSettingsState {
    std::optional<UserModel> user;
    FileData avatarData;
    UiStatus saveStatus = UiStatus::initial;
    UiStatus resetPasswordStatus = UiStatus::initial;
    UiStatus deleteAccountStatus = UiStatus::initial;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;

    // Defaulted, so a new member joins the comparison by itself but must be comparable.
    bool operator==(const ProfileSettingsState&) const = default;
};

// The profile editing section: an editable copy of the profile, the avatar
// being edited, saving, the password-reset mail and the deletion request.
class ProfileSettingsCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fullName READ fullName NOTIFY userChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    Q_PROPERTY(brinka::UiStatusNs::UiStatus saveStatus READ saveStatus NOTIFY saveStatusChanged)
    Q_PROPERTY(brinka::UiStatusNs::UiStatus resetPasswordStatus READ resetPasswordStatus NOTIFY
                   resetPasswordStatusChanged)
    Q_PROPERTY(brinka::UiStatusNs::UiStatus deleteAccountStatus READ deleteAccountStatus NOTIFY
                   deleteAccountStatusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY successMessageChanged)
    Q_PROPERTY(QVariant avatarData READ avatarDataValue NOTIFY avatarDataChanged)
    Q_PROPERTY(bool avatarUploading READ avatarUploading NOTIFY avatarDataChanged)
public:
    // With the registry's AuthRepo, as the profile page creates it.
    explicit ProfileSettingsCubit(QObject* parent = nullptr);
    // Takes the repository directly; null is allowed and leaves only editing.
    explicit ProfileSettingsCubit(std::shared_ptr<AuthRepo> repo, QObject* parent = nullptr);

    [[nodiscard]] const ProfileSettingsState& state() const { return m_state; }
    [[nodiscard]] QString fullName() const;
    [[nodiscard]] QString email() const;
    [[nodiscard]] UiStatus saveStatus() const { return m_state.saveStatus; }
    [[nodiscard]] UiStatus resetPasswordStatus() const { return m_state.resetPasswordStatus; }
    [[nodiscard]] UiStatus deleteAccountStatus() const { return m_state.deleteAccountStatus; }
    // An absent message reads as an empty string, so QML needs no null check.
    [[nodiscard]] QString errorMessage() const { return m_state.errorMessage.value_or(QString()); }
    [[nodiscard]] QString successMessage() const {
        return m_state.successMessage.value_or(QString());
    }

    [[nodiscard]] QVariant avatarDataValue() const;
    [[nodiscard]] bool avatarUploading() const {
        // Derived from avatarData, which is why the property shares avatarDataChanged.
        return m_state.avatarData.status == FileStatus::uploading;
    }

    void init();
    Q_INVOKABLE void onNameChanged(const QString& text);
    Q_INVOKABLE void onEmailChanged(const QString& text);
    // Takes the plain FileData and is not invokable; QML goes through setAvatar().
    void onAvatarChanged(const FileData& data);
    Q_INVOKABLE void onAvatarDeleted();
    // The upload component's value (a FileValue).
    Q_INVOKABLE void setAvatar(const QVariant& value);
    Q_INVOKABLE void clearStatus();
    // Without an auth repository (no backend) these do nothing.
    Q_INVOKABLE void save() {
        // The task is not awaited: the coroutine runs on by itself and reports through saveStatus.
        if (m_repo)
            saveChanges();
    }
    Q_INVOKABLE void resetPassword() {
        if (m_repo)
            requestPasswordReset();
    }
    Q_INVOKABLE void requestDeletion() {
        if (m_repo)
            deleteAccount();
    }

    // These three use m_repo without testing it, so call them directly only when a repository was
    // given; the invokable methods above make that check.
    QCoro::Task<void> saveChanges();
    QCoro::Task<void> requestPasswordReset();
    QCoro::Task<void> deleteAccount();

signals:
    void userChanged();
    void avatarDataChanged();
    void saveStatusChanged();
    void resetPasswordStatusChanged();
    void deleteAccountStatusChanged();
    void errorMessageChanged();
    void successMessageChanged();

private:
    void publish(ProfileSettingsState next);

    // Shared, so a running request can hold the repository beyond the cubit's own life.
    std::shared_ptr<AuthRepo> m_repo;
    ProfileSettingsState m_state;
};

// The time is held as separate hour and minute. ReminderCubit's constructor repeats these defaults
// as its fallbacks, so change both together.
struct ReminderState {
    bool isEnabled = false;
    int hour = 20;
    int minute = 0;

    [[nodiscard]] QJsonObject toJson() const;
    bool operator==(const ReminderState&) const = default;
};

// The daily reminder settings, read from the preferences.
class ReminderCubit : public QObject {
    Q_OBJECT
public:
    // Reads the preferences once, here; nothing in the class reads them again, so a later change
    // to them does not show in state().
    explicit ReminderCubit(QObject* parent = nullptr);
    [[nodiscard]] const ReminderState& state() const { return m_state; }

signals:
    void stateChanged();

private:
    ReminderState m_state;
};

} // namespace brinka
