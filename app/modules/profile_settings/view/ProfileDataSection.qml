import QtQuick
import Brinka.Core
import Brinka.Profile

// The profile tab: avatar, name and e-mail, the password-reset mail, the
// account-deletion request and saving.
Column {
    id: root

    required property ProfileSettingsCubit cubit
    required property ProfileInfo info
    // Whether a successful save may leave the page (it was opened at "/profile").
    property bool closesAfterSave: false
    property bool shown: true

    // The save button's action; Enter in a field does the same.
    function submit() {
        if (root.cubit.saveStatus !== UiStatus.Loading && !root.cubit.avatarUploading)
            root.cubit.save()
    }
    // Reacts once per published state, however many of its fields changed.
    // Qt 6.4's type information declares Qt.callLater a property, not a method.
    function reactLater() {
        Qt.callLater(root.react) // qmllint disable type
    }
    function react() {
        if (cubit.deleteAccountStatus === UiStatus.Success) {
            cubit.clearStatus()
            Dialogs.showAlertDialog(DialogType.Success, Tr.t("delete_account_request_sent_title"),
                                    Tr.t("delete_account_request_sent_message"))
                .then(() => root.shown ? unsent.ask() : false)
                .then(function(confirmed) {
                    if (confirmed === true && root.shown)
                        root.info.signOut()
                })
        } else if (cubit.errorMessage !== "") {
            Dialogs.showCustomToast(Tr.failure(cubit.errorMessage), ToastType.Error)
            cubit.clearStatus()
        } else if (cubit.successMessage !== "") {
            Dialogs.showCustomToast(cubit.successMessage, ToastType.Success)
            if (cubit.saveStatus === UiStatus.Success && root.closesAfterSave && AppRouter.canPop())
                AppRouter.pop()
            else
                cubit.clearStatus()
        }
    }
    function confirmDeletion() {
        Dialogs.showAlertDialog(DialogType.Warning, Tr.t("delete_account_confirm_title"),
                                Tr.t("delete_account_confirm_message"), Tr.t("delete_account"))
            .then(function(confirmed) {
                if (confirmed === true && root.shown)
                    root.cubit.requestDeletion()
            })
    }

    spacing: 16

    Connections {
        target: root.cubit
        function onSaveStatusChanged() { root.reactLater() }
        function onResetPasswordStatusChanged() { root.reactLater() }
        function onDeleteAccountStatusChanged() { root.reactLater() }
        function onErrorMessageChanged() { root.reactLater() }
        function onSuccessMessageChanged() { root.reactLater() }
    }
    Connections {
        target: root.info
        function onSignOutFailed() { Dialogs.showCustomToast(Tr.t("something_went_wrong"), ToastType.Error) }
    }
    UnsentChangesCheck { id: unsent }

    ProfileCard {
        width: parent.width
        title: Tr.t("profile_avatar")
        UploadImageComponent {
            objectName: "avatarUpload"
            width: parent.width
            avatar: true
            size: 125
            bucket: "avatars"
            title: Tr.t("click_to_upload_avatar")
            subtitle: Tr.t("avatar_specs")
            initialData: root.cubit.avatarData
            onChanged: value => root.cubit.setAvatar(value)
            onDeleted: root.cubit.onAvatarDeleted()
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("click_to_upload_avatar")
            textStyle: AppTextStyles.body
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("avatar_specs")
            textStyle: AppTextStyles.label
            color: AppColors.muted
        }
    }

    ProfileCard {
        width: parent.width
        title: Tr.t("personal_information")
        TitleWithField {
            width: parent.width
            title: Tr.t("full_name")
            InputField {
                objectName: "fullNameField"
                width: parent.width
                hint: Tr.t("full_name_hint")
                prefixIcon: Component { SvgIcon { size: 18; path: "assets/icons/user.svg"; color: AppColors.muted } }
                Component.onCompleted: text = root.cubit.fullName
                onEdited: value => root.cubit.onNameChanged(value)
                onAccepted: root.submit()
            }
        }
        TitleWithField {
            width: parent.width
            title: Tr.t("email_address")
            InputField {
                objectName: "emailField"
                width: parent.width
                hint: Tr.t("enter_email")
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                prefixIcon: Component { SvgIcon { size: 18; path: "assets/icons/mail.svg"; color: AppColors.muted } }
                Component.onCompleted: text = root.cubit.email
                onEdited: value => root.cubit.onEmailChanged(value)
                onAccepted: root.submit()
            }
        }
    }

    ProfileCard {
        width: parent.width
        title: Tr.t("security_credentials")
        subtitle: Tr.t("password_reset_info")
        OutlinedActionButton {
            objectName: "passwordResetButton"
            actionText: Tr.t("request_password_reset")
            accent: AppColors.accentText
            isLoading: root.cubit.resetPasswordStatus === UiStatus.Loading
            onClicked: root.cubit.resetPassword()
        }
    }

    ProfileCard {
        width: parent.width
        title: Tr.t("danger_zone")
        titleColor: AppColors.danger
        subtitle: Tr.t("delete_account_info")
        OutlinedActionButton {
            objectName: "deleteAccountButton"
            actionText: Tr.t("delete_account")
            accent: AppColors.danger
            isLoading: root.cubit.deleteAccountStatus === UiStatus.Loading
            onClicked: root.confirmDeletion()
        }
    }

    MainButton {
        objectName: "saveProfileButton"
        width: parent.width
        actionText: Tr.t("save_changes")
        isLoading: root.cubit.saveStatus === UiStatus.Loading
        active: !root.cubit.avatarUploading
        onClicked: root.submit()
    }
}
