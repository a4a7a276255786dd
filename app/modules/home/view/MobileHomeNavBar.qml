pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.Profile
import Brinka.Home

// The mobile layout: an app bar, one page at a time (the others keep their
// state), and a floating navigation bar with the add button in its middle.
Rectangle {
    id: root

    ItemAddActions { id: actions }

    property int currentIndex: 0
    readonly property var entries: [
        { labelKey: "collections", icon: "assets/icons/folder.svg" },
        { labelKey: "library", icon: "assets/icons/bookmark.svg" },
        { labelKey: "ADD", icon: "" },
        { labelKey: "shared", icon: "assets/icons/shared.svg" },
        { labelKey: "profile", icon: "assets/icons/user.svg" }
    ]

    color: AppColors.background

    NestedCollectionsController { id: navCollectionsController }

    RowLayout {
        id: appBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 8
        BrinkaLogo {
            logoHeight: 26
            color: AppColors.strongText
        }
        Item { Layout.fillWidth: true }
        OfflineBadge {}
        IconButton {
            objectName: "mobileNewItemButton"
            iconPath: "assets/icons/plus.svg"
            color: AppColors.strongText
            tooltip: Tr.t("new_item_title")
            shortcut: "Ctrl+N"
            onTapped: actions.newItem()
        }
        ProfilePopup {}
    }

    StackLayout {
        id: pages
        objectName: "mobilePages"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: root.currentIndex

        // Each page is made the first time it is shown, and kept from then on.
        ComponentSlot {
            fillsWidth: true
            fillsHeight: true
            active: root.currentIndex === 0 || item !== null
            sourceComponent: Component {
                CollectionsPage {
                    objectName: "mobileCollectionsPage"
                    controller: navCollectionsController
                }
            }
        }
        ComponentSlot {
            fillsWidth: true
            fillsHeight: true
            active: root.currentIndex === 1 || item !== null
            sourceComponent: Component {
                LibraryPage {
                    objectName: "mobileLibraryPage"
                }
            }
        }
        Item {}
        ComponentSlot {
            fillsWidth: true
            fillsHeight: true
            active: root.currentIndex === 3 || item !== null
            sourceComponent: Component {
                MSharedPage {
                    objectName: "mobileSharedPage"
                }
            }
        }
        ComponentSlot {
            fillsWidth: true
            fillsHeight: true
            active: root.currentIndex === 4 || item !== null
            sourceComponent: Component {
                Item {
                    ProfilePage {
                        anchors.fill: parent
                        anchors.bottomMargin: 96
                    }
                }
            }
        }
    }

    // The floating bar.
    Rectangle {
        id: bar
        objectName: "mobileNavBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(parent.width - 24, 480)
        height: 64
        radius: height / 2
        color: AppColors.isDark ? Qt.rgba(0.12, 0.12, 0.14, 0.92) : Qt.rgba(1, 1, 1, 0.92)
        border.color: AppColors.faintBorder

        Row {
            anchors.fill: parent
            anchors.margins: 6
            Repeater {
                model: root.entries
                delegate: Item {
                    id: entry
                    required property int index
                    required property var modelData
                    readonly property bool selected: root.currentIndex === entry.index
                    objectName: "navEntry_" + modelData.labelKey
                    // The middle slot stays empty: the add button stands on it.
                    readonly property bool slotOnly: entry.index === 2
                    width: (bar.width - 12) / root.entries.length
                    height: bar.height - 12

                    Rectangle {
                        visible: !entry.slotOnly
                        anchors.centerIn: parent
                        width: parent.width - 8
                        height: parent.height
                        radius: height / 2
                        color: AppColors.highlight
                        opacity: entry.selected ? 0.18 : 0
                        scale: entry.selected ? 1 : 0.6
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                        Behavior on scale { NumberAnimation { duration: 200 } }
                    }
                    Column {
                        visible: !entry.slotOnly
                        anchors.centerIn: parent
                        spacing: 2
                        scale: entry.selected ? 1.08 : 1
                        Behavior on scale { NumberAnimation { duration: 200 } }
                        SvgIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 20
                            path: entry.modelData.icon
                            color: entry.selected ? AppColors.strongText : AppColors.muted
                        }
                        AppText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Tr.t(entry.modelData.labelKey)
                            textStyle: AppTextStyles.tiny
                            color: entry.selected ? AppColors.strongText : AppColors.muted
                            wrapMode: Text.NoWrap
                        }
                    }
                    MouseArea {
                        enabled: !entry.slotOnly
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.currentIndex = entry.index
                    }
                }
            }
        }
    }
    // The add button over the bar's empty middle slot.
    Rectangle {
        objectName: "mobileAddButton"
        anchors.horizontalCenter: bar.horizontalCenter
        anchors.verticalCenter: bar.top
        anchors.verticalCenterOffset: 8
        width: 58
        height: 58
        radius: 29
        gradient: Gradient {
            GradientStop { position: 0; color: "#8B5CF6" }
            GradientStop { position: 1; color: "#6D28D9" }
        }
        border.color: AppColors.background
        border.width: 3
        SvgIcon {
            anchors.centerIn: parent
            size: 26
            path: "assets/icons/plus.svg"
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: actions.quickAdd()
        }
    }
}
