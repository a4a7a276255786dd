pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.Home

// The desktop layout: a resizable sidebar beside the items area.
Rectangle {
    id: root

    ItemAddActions { id: actions }

    property int layoutIndex: 0

    // The sidebar stands at the start edge: on the right in Arabic. The split
    // view does not mirror by itself, so its panes swap places.
    function arrangePanes() {
        const sidebarFirst = !LanguageManager.isAr
        if ((split.itemAt(0) === sidebar) !== sidebarFirst)
            split.moveItem(0, 1)
    }
    function sidebarWidthFor(total) {
        return Math.max(300, Math.min(500, total * 0.25))
    }

    color: AppColors.background
    Component.onCompleted: arrangePanes()

    Connections {
        target: LanguageManager
        function onLangChanged() { root.arrangePanes() }
    }

    SplitView {
        id: split
        objectName: "homeSplit"
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: 1
            color: AppColors.muted
            opacity: 0.4
            containmentMask: Item {
                x: -4
                width: 9
                height: split.height
            }
        }

        HomeSidebar {
            id: sidebar
            objectName: "homeSidebar"
            SplitView.preferredWidth: root.sidebarWidthFor(split.width)
            SplitView.minimumWidth: 300
            SplitView.maximumWidth: 500
        }

        ColumnLayout {
            SplitView.fillWidth: true
            spacing: 0

            BodyHeader {
                Layout.fillWidth: true
                layoutIndex: root.layoutIndex
                onLayoutIndexChanged: root.layoutIndex = layoutIndex
            }
            PinnedCollectionsList {
                Layout.fillWidth: true
            }
            CollectionsBreadcrumb {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
            }
            ItemsListView {
                objectName: "desktopItems"
                Layout.fillWidth: true
                Layout.fillHeight: true
                layoutIndex: root.layoutIndex
                padding: 16
                showAddButton: true
                onAddItem: actions.quickAdd()
            }
        }
    }
}
