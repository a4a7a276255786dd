import QtQuick
import Brinka.Core
import Brinka.App

// "/home" until the library views exist: who is signed in, and signing out.
Item {
    id: root

    property var route

    HomeStandIn {
        id: home
        onSignOutFailed: (message) => Dialogs.showCustomToast(message, ToastType.Error)
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 420)
        spacing: 16

        BrinkaLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            logoHeight: 42
            color: AppColors.isDark ? AppColors.onHighlight : AppColors.primary
        }
        AppText {
            objectName: "homeGreeting"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("hi") + " " + home.fullName
            textStyle: AppTextStyles.headlineSmall
        }
        AppText {
            objectName: "homeEmail"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: home.email
            color: AppColors.softIcon
        }
        MainButton {
            width: parent.width
            actionText: Tr.t("profile")
            backgroundColor: "transparent"
            borderColor: AppColors.primary
            textColor: AppColors.isDark ? AppColors.onHighlight : AppColors.primary
            onClicked: AppRouter.push("/profile")
        }
        MainButton {
            objectName: "signOutButton"
            width: parent.width
            actionText: Tr.t("logout")
            backgroundColor: AppColors.danger
            isLoading: home.signingOut
            onClicked: Dialogs.showAlertDialog(DialogType.Logout).then(function(confirmed) {
                if (confirmed === true)
                    home.signOut()
            })
        }
    }
}
