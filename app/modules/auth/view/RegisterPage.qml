import QtQuick
import Brinka.Core
import Brinka.Auth

// "/register": full name, e-mail and password; validated when the button is
// pressed.
AuthFormLayout {
    id: root

    property var route
    readonly property AuthCubit cubit: AppRouter.signInCubit as AuthCubit
    readonly property bool loading: form.busy
    readonly property alias form: form

    function submit() {
        form.submit()
    }

    KeptChangesQuestion {
        form: form
    }

    AuthFormBackend {
        id: form
        cubit: root.cubit
        registering: true
        onFailed: message => Dialogs.showCustomToast(
                      message !== "" ? Tr.failure(message) : "حدث خطأ غير متوقع، يرجى المحاولة مرة أخرى",
                      ToastType.Error)
    }

    StaggerItem {
        width: parent.width
        height: logo.height
        animation: root.staggerStyle
        BrinkaLogo {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            logoHeight: 60
            color: AppColors.isDark ? AppColors.onHighlight : AppColors.primary
        }
    }
    StaggerItem {
        width: parent.width
        height: titleText.implicitHeight
        animation: root.staggerStyle
        AppText {
            id: titleText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("register_title")
            textStyle: AppTextStyles.headline
        }
    }
    StaggerItem {
        width: parent.width
        height: subtitleText.implicitHeight
        animation: root.staggerStyle
        AppText {
            id: subtitleText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("register_subtitle")
            color: AppColors.softIcon
        }
    }
    StaggerItem {
        width: parent.width
        height: nameBlock.height
        animation: root.staggerStyle
        TitleWithField {
            id: nameBlock
            width: parent.width
            title: Tr.t("full_name")
            InputField {
                id: fullName
                objectName: "fullNameField"
                width: parent.width
                hint: Tr.t("full_name_hint")
                text: form.fullName
                onTextChanged: form.fullName = text
                errorText: form.nameErrorKey === "" ? "" : Tr.t(form.nameErrorKey)
                onAccepted: email.field.forceActiveFocus()
            }
        }
    }
    StaggerItem {
        width: parent.width
        height: emailBlock.height
        animation: root.staggerStyle
        TitleWithField {
            id: emailBlock
            width: parent.width
            title: Tr.t("login_email")
            InputField {
                id: email
                objectName: "emailField"
                width: parent.width
                hint: Tr.t("login_email_hint")
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: form.email
                onTextChanged: form.email = text
                errorText: form.emailErrorKey === "" ? "" : Tr.t(form.emailErrorKey)
                onAccepted: password.field.forceActiveFocus()
            }
        }
    }
    StaggerItem {
        width: parent.width
        height: passwordBlock.height
        animation: root.staggerStyle
        TitleWithField {
            id: passwordBlock
            width: parent.width
            title: Tr.t("password")
            PasswordField {
                id: password
                objectName: "passwordField"
                width: parent.width
                hint: Tr.t("password_hint")
                text: form.password
                onTextChanged: form.password = text
                errorText: form.passwordErrorKey === "" ? "" : Tr.t(form.passwordErrorKey)
                onAccepted: root.submit()
            }
        }
    }
    StaggerItem {
        width: parent.width
        height: registerButton.height
        animation: root.staggerStyle
        MainButton {
            id: registerButton
            objectName: "registerButton"
            width: parent.width
            actionText: Tr.t("register")
            isLoading: root.loading
            onClicked: root.submit()
        }
    }
    StaggerItem {
        width: parent.width
        height: switchRow.height
        animation: root.staggerStyle
        Row {
            id: switchRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            AppText {
                text: Tr.t("already_have_acc")
                color: AppColors.softIcon
                wrapMode: Text.NoWrap
            }
            AppText {
                objectName: "loginLink"
                text: Tr.t("login")
                font.underline: true
                font.weight: Font.DemiBold
                color: AppColors.isDark ? AppColors.hoverBorder : AppColors.primary
                wrapMode: Text.NoWrap
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: AppRouter.push("/login")
                }
            }
        }
    }
}
