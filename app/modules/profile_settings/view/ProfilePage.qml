pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Items
import Brinka.Profile

// "/profile", and the mobile home's profile tab: a greeting card with the
// storage use, then the profile and settings tabs.
Item {
    id: root

    property var route
    property bool showHeader: true
    property real inset: showHeader ? 16 : 0
    // The settings tab when a dropped bookmark file waits for its preview.
    property int currentTab: LinkCapture.hasPendingImport ? 1 : 0
    readonly property bool mobile: UiKit.isMobile(width)
    readonly property bool shown: root.StackView.view === null || root.StackView.status === StackView.Active

    ProfileSettingsCubit { id: cubit }
    ProfileInfo { id: info }
    // As its own page the library's keys work here too; inside the home
    // page (no header) the home page's own keys serve.
    LibraryShortcuts { visible: root.showHeader }

    // Scrolls so that `item` (on the page) is in view.
    function reveal(item) {
        const y = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, Math.min(y - 80, flick.contentHeight - flick.height))
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: root.inset
        contentWidth: width
        contentHeight: page.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: page
            width: Math.min(flick.width, 600)
            x: (flick.width - width) / 2
            spacing: 20

            Item {
                width: 1
                height: root.showHeader && root.mobile ? 42 : 0
            }
            Row {
                visible: root.showHeader
                spacing: 12
                CircleButton {
                    objectName: "profileBackButton"
                    anchors.verticalCenter: parent.verticalCenter
                    tooltip: Tr.t("back")
                    onTapped: AppRouter.pop()
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t("profile_settings")
                    textStyle: AppTextStyles.title
                    wrapMode: Text.NoWrap
                }
            }

            // The greeting card.
            Rectangle {
                width: parent.width
                height: greeting.implicitHeight + 40
                radius: 20
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppColors.primary }
                    GradientStop { position: 1; color: AppColors.hoverBorder }
                }
                Column {
                    id: greeting
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 4
                    AppText {
                        width: parent.width
                        text: Tr.t("hi")
                        color: Qt.rgba(1, 1, 1, 0.85)
                        textStyle: AppTextStyles.body
                    }
                    AppText {
                        objectName: "greetingName"
                        width: parent.width
                        text: info.fullName
                        color: "white"
                        textStyle: AppTextStyles.headlineSmall
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                    AppText {
                        width: parent.width
                        text: info.email
                        color: Qt.rgba(1, 1, 1, 0.85)
                        textStyle: AppTextStyles.body
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                    Item { width: 1; height: 10 }
                    StorageUsageIndicator {
                        width: parent.width
                        textColor: "white"
                        color: Qt.rgba(1, 1, 1, 0.15)
                    }
                }
            }

            // The tab bar.
            Rectangle {
                id: tabs
                width: parent.width
                height: 52
                radius: 14
                color: AppColors.surface
                border.width: 1
                border.color: AppColors.faintBorder
                Row {
                    anchors.fill: parent
                    anchors.margins: 5
                    spacing: 5
                    Repeater {
                        model: [{ key: "profile", icon: "assets/icons/user.svg" },
                                { key: "settings", icon: "assets/icons/setting.svg" }]
                        Rectangle {
                            id: tab
                            required property var modelData
                            required property int index
                            readonly property bool selected: root.currentTab === index
                            objectName: "profileTab_" + modelData.key
                            width: (tabs.width - 15) / 2
                            height: 42
                            radius: 10
                            color: selected ? AppColors.primary : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                            Row {
                                anchors.centerIn: parent
                                spacing: 8
                                SvgIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    size: 18
                                    path: tab.modelData.icon
                                    color: tab.selected ? "white" : AppColors.softIcon
                                }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: Tr.t(tab.modelData.key)
                                    color: tab.selected ? "white" : AppColors.softIcon
                                    font.weight: Font.Medium
                                    wrapMode: Text.NoWrap
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.currentTab = tab.index
                            }
                        }
                    }
                }
            }

            ProfileDataSection {
                objectName: "profileDataSection"
                width: parent.width
                visible: root.currentTab === 0
                cubit: cubit
                info: info
                shown: root.shown
                closesAfterSave: root.showHeader
            }
            SettingsSection {
                objectName: "settingsSection"
                width: parent.width
                visible: root.currentTab === 1
            }
        }
    }
}
