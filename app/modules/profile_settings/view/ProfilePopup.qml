pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Profile

// The profile menu of the desktop header and the mobile app bar: the avatar
// opens a menu with the user, the profile page and signing out.
Item {
    id: root

    // The menu is made the first time it opens.
    property Popup menu: null
    readonly property bool menuOpen: root.menu ? root.menu.opened : false

    function openMenu() {
        if (!root.menu)
            root.menu = menuComponent.createObject(root) as Popup
        root.menu.open()
    }
    function closeMenu() {
        if (root.menu)
            root.menu.close()
    }
    // Asks first: about the changes not sent yet when some wait, else the
    // usual confirmation.
    function signOut() {
        root.closeMenu()
        unsent.ask(() => Dialogs.showAlertDialog(DialogType.Logout)).then(function(confirmed) {
            if (confirmed === true)
                info.signOut()
        })
    }
    function openProfile() {
        root.closeMenu()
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
            onClicked: root.menuOpen ? root.closeMenu() : root.openMenu()
        }
        // Tab reaches it; Enter or Space opens the menu.
        activeFocusOnTab: true
        Keys.onReturnPressed: root.openMenu()
        Keys.onEnterPressed: root.openMenu()
        Keys.onSpacePressed: root.openMenu()
        FocusRing {
            anchors.fill: parent
            anchors.margins: -3
            radius: width / 2
            visible: parent.activeFocus
        }
    }

    Component {
        id: menuComponent
        Popup {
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
}
