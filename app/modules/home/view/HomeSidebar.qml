pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections
import Brinka.Profile
import Brinka.Home

// The desktop sidebar: the logo, the categories, the collection tree and the
// storage used.
Rectangle {
    id: root

    color: AppColors.sidebar
    // The collection tree (and its load) comes after the window's first
    // frame: the library's first rows are drawn without waiting for it.
    property bool treeWanted: false

    Connections {
        target: root.Window.window
        enabled: !root.treeWanted
        function onFrameSwapped() { root.treeWanted = true }
    }
    // A window that draws nothing yet (hidden at start) has it soon anyway.
    Timer {
        interval: 1000
        running: !root.treeWanted
        onTriggered: root.treeWanted = true
    }

    NestedCollectionsController {
        id: sidebarController
        objectName: "sidebarCollectionsController"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        BrinkaLogo {
            Layout.topMargin: 8
            Layout.leftMargin: 4
            logoHeight: 32
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(AppColors.onHighlight.r, AppColors.onHighlight.g, AppColors.onHighlight.b, 0.15)
        }
        AppText {
            Layout.leftMargin: 4
            text: Tr.t("library")
            textStyle: AppTextStyles.labelStrong
            color: AppColors.sidebarMuted
        }
        CategoryTabs {
            Layout.fillWidth: true
            controller: sidebarController
            vertical: true
            spacing: 4
        }
        ComponentSlot {
            Layout.fillWidth: true
            Layout.fillHeight: true
            fillsWidth: true
            fillsHeight: true
            active: root.treeWanted
            sourceComponent: Component {
                NestedCollections {
                    controller: sidebarController
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppColors.faintBorder
        }
        StorageUsageIndicator {
            Layout.fillWidth: true
            textColor: AppColors.sidebarMuted
        }
    }
}
