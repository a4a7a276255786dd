import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Profile

// The profile menu of the desktop header and the mobile app bar: the avatar
// opens a menu with the user, the profile page and signing out.
Item {
    id: root

    readonly property bool menuOpen: menu.opened

    // Asks first: about the changes not sent yet when some wait, else the
    // usual confirmation.
    function signOut() {
        menu.close()
        unsent.ask(() => Dialogs.showAlertDialog(DialogType.Logout)).then(function(confirmed) {
            if (confirmed === true)
                info.signOut()
        })
    }
    function openProfile() {
        menu.close()
        AppRouter.push("/profile")
    }

    implicitWidth: 36
    implicitHeight: 36

    ProfileInfo { id: info }
    UnsentChangesCheck { id: unsent }
    Connections {
        target: info
        function onSignOutFailed() { Dialogs.showCustomToast(Tr.t("something_went_wrong"), ToastType.Error) }
    }

    ProfileAvatar {
        objectName: "profileMenuButton"
        anchors.centerIn: parent
        size: Math.min(root.width, root.height)
        avatar: info.avatar
        initial: info.initial
        Accessible.role: Accessible.Button
        Accessible.name: Tr.t("profile_settings")
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: menu.opened ? menu.close() : menu.open()
        }
        // Tab reaches it; Enter or Space opens the menu.
        activeFocusOnTab: true
        Keys.onReturnPressed: menu.open()
        Keys.onEnterPressed: menu.open()
        Keys.onSpacePressed: menu.open()
        FocusRing {
            anchors.fill: parent
            anchors.margins: -3
            radius: width / 2
            visible: parent.activeFocus
        }
    }

    Popup {
        id: menu
        y: root.height + 6
        x: LanguageManager.isAr ? 0 : root.width - width
        width: 260
        padding: 6
        focus: true
        background: Rectangle {
            radius: 14
            color: AppColors.surface
            border.width: 1
            border.color: AppColors.faintBorder
        }
        contentItem: Column {
            spacing: 2
            LayoutMirroring.enabled: LanguageManager.isAr
            LayoutMirroring.childrenInherit: true

            // The header entry: avatar, name and e-mail.
            ProfileMenuEntry {
                objectName: "profileMenuHeader"
                width: parent.width
                height: 64
                onTapped: root.openProfile()
                ProfileAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 40
                    avatar: info.avatar
                    initial: info.initial
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 180
                    AppText {
                        objectName: "profileMenuName"
                        width: parent.width
                        text: info.fullName
                        textStyle: AppTextStyles.subtitle
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                    AppText {
                        width: parent.width
                        text: info.email
                        textStyle: AppTextStyles.label
                        color: AppColors.muted
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: AppColors.faintBorder
            }
            ProfileMenuEntry {
                objectName: "profileMenuProfile"
                width: parent.width
                onTapped: root.openProfile()
                IconAction {
                    anchors.verticalCenter: parent.verticalCenter
                    iconPath: "assets/icons/user.svg"
                    label: Tr.t("profile")
                }
            }
            ProfileMenuEntry {
                objectName: "signOutButton"
                width: parent.width
                onTapped: root.signOut()
                IconAction {
                    anchors.verticalCenter: parent.verticalCenter
                    iconPath: "assets/icons/logout.svg"
                    label: Tr.t("logout")
                    color: AppColors.danger
                }
            }
        }
    }
}
