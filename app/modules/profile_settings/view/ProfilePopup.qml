import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.App

// The profile menu of the desktop header and the mobile app bar.
Item {
    id: root
    implicitWidth: 36
    implicitHeight: 36

    HomeStandIn { id: profile }

    Rectangle {
        objectName: "profileMenuButton"
        signal clicked()
        anchors.fill: parent
        radius: width / 2
        color: AppColors.primary
        AppText {
            anchors.centerIn: parent
            text: profile.fullName !== "" ? profile.fullName.charAt(0).toUpperCase() : "?"
            color: AppColors.onPrimary
            textStyle: AppTextStyles.subtitle
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.clicked()
        }
        onClicked: menu.open()
    }
    Popup {
        id: menu
        y: root.height + 6
        x: root.width - width
        padding: 8
        background: Rectangle {
            radius: 12
            color: AppColors.surface
            border.color: AppColors.faintBorder
        }
        contentItem: Column {
            spacing: 4
            AppText {
                text: profile.fullName
                textStyle: AppTextStyles.subtitle
            }
            AppText {
                text: profile.email
                color: AppColors.muted
            }
            MainButton {
                objectName: "signOutButton"
                width: 200
                actionText: Tr.t("logout")
                backgroundColor: AppColors.danger
                isLoading: profile.signingOut
                onClicked: {
                    menu.close()
                    Dialogs.showAlertDialog(DialogType.Logout).then(function(confirmed) {
                        if (confirmed === true)
                            profile.signOut()
                    })
                }
            }
        }
    }
}
