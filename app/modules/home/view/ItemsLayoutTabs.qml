pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core

// The grid/list switch: tab 0 is the grid, tab 1 the list.
Rectangle {
    id: root

    property int currentIndex: 0
    property real borderRadius: 8
    property color backgroundColor: AppColors.surface
    property color indicatorColor: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.14)
    property color selectedColor: AppColors.primary

    implicitWidth: 72
    implicitHeight: 32
    radius: root.borderRadius
    color: root.backgroundColor
    border.color: AppColors.faintBorder
    border.width: 1

    Rectangle {
        x: 2 + root.currentIndex * (root.width - 4) / 2
        y: 2
        width: (root.width - 4) / 2
        height: root.height - 4
        radius: Math.max(0, root.borderRadius - 2)
        color: root.indicatorColor
        Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
    Row {
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: ["assets/icons/grid.svg", "assets/icons/list.svg"]
            delegate: Item {
                id: tab
                required property int index
                required property string modelData
                objectName: index === 0 ? "gridTab" : "listTab"
                readonly property string name: Tr.t(index === 0 ? "grid_layout" : "list_layout")
                Accessible.role: Accessible.PageTab
                Accessible.name: tab.name
                ToolTip.visible: hover.hovered
                ToolTip.text: tab.name
                ToolTip.delay: 500
                width: (root.width - 4) / 2
                height: root.height - 4
                SvgIcon {
                    anchors.centerIn: parent
                    size: 16
                    path: tab.modelData
                    color: root.currentIndex === tab.index ? root.selectedColor : AppColors.muted
                }
                TapHandler { onTapped: root.currentIndex = tab.index }
                HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                // Tab reaches each layout; Enter or Space picks it.
                activeFocusOnTab: true
                Keys.onReturnPressed: root.currentIndex = tab.index
                Keys.onEnterPressed: root.currentIndex = tab.index
                Keys.onSpacePressed: root.currentIndex = tab.index
                FocusRing {
                    anchors.fill: parent
                    radius: 8
                    visible: tab.activeFocus
                }
            }
        }
    }
}
