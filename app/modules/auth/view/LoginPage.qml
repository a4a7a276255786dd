import QtQuick
import Brinka.Core
import Brinka.Auth

// "/login": e-mail and password; validated when the button is pressed.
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
        onFailed: message => Dialogs.showCustomToast(Tr.failure(message), ToastType.Error)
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
            text: Tr.t("login_title")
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
            text: Tr.t("login_subtitle")
            color: AppColors.softIcon
        }
    }
    // The backend ended the session while changes made here were still
    // waiting: they are kept for the same account.
    StaggerItem {
        id: keptBlock
        readonly property int kept: Outbox ? Outbox.waiting : 0
        width: parent.width
        height: kept > 0 ? keptNotice.implicitHeight : 0
        visible: kept > 0
        animation: root.staggerStyle
        AppText {
            id: keptNotice
            objectName: "keptChangesNotice"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: keptBlock.kept > 0 ? Tr.plural("kept_changes_notice", keptBlock.kept) : ""
            color: AppColors.amberDark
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
        height: loginButton.height
        animation: root.staggerStyle
        MainButton {
            id: loginButton
            objectName: "loginButton"
            width: parent.width
            actionText: Tr.t("login")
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
                text: Tr.t("login_dont_have_account")
                color: AppColors.softIcon
                wrapMode: Text.NoWrap
            }
            AppText {
                objectName: "registerLink"
                text: Tr.t("register")
                font.underline: true
                font.weight: Font.DemiBold
                color: AppColors.isDark ? AppColors.hoverBorder : AppColors.primary
                wrapMode: Text.NoWrap
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: AppRouter.push("/register")
                }
            }
        }
    }
}
