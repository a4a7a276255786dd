import QtQuick
import QtQuick.Controls
import Brinka.Core

// A small square button holding one icon. `tooltip` names it (for screen
// readers too); the tooltip adds `shortcut`, the keys that do the same.
Item {
    id: root

    property string iconPath
    property color color: AppColors.softIcon
    property real iconSize: 18
    property string tooltip: ""
    property string shortcut: ""
    property bool mirrorIcon: false
    readonly property bool hovered: area.containsMouse

    signal tapped()

    implicitWidth: 32
    implicitHeight: 32
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.hovered ? Qt.rgba(AppColors.muted.r, AppColors.muted.g, AppColors.muted.b, 0.15)
                            : "transparent"
    }
    SvgIcon {
        anchors.centerIn: parent
        size: root.iconSize
        path: root.iconPath
        color: root.color
        mirror: root.mirrorIcon && root.LayoutMirroring.enabled
    }
    // A mouse area rather than a tap handler: it takes the press, so a card
    // under the button does not react to the same tap.
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
    ToolTip.visible: root.tooltip !== "" && root.hovered
    ToolTip.text: UiKit.withShortcut(root.tooltip, root.shortcut)
    ToolTip.delay: 500
}
