import QtQuick
import QtQuick.Controls
import Brinka.Core

// A small round button around an icon (a back arrow by default). `tooltip`
// names it (for screen readers too); the tooltip adds `shortcut`.
Rectangle {
    id: root

    property string iconPath: "assets/icons/arrow-left.svg"
    property color iconColor: AppColors.strongText
    property color backgroundColor: AppColors.surface
    property color borderColor: AppColors.faintBorder
    // The back arrow points the way back in both text directions.
    property bool mirrorIcon: iconPath === "assets/icons/arrow-left.svg"
    property string tooltip: ""
    property string shortcut: ""

    signal tapped()

    implicitWidth: 36
    implicitHeight: 36
    radius: width / 2
    color: mouse.containsMouse ? Qt.darker(backgroundColor, 1.04) : backgroundColor
    border.color: borderColor
    border.width: 1
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip

    SvgIcon {
        anchors.centerIn: parent
        size: 18
        path: root.iconPath
        color: root.iconColor
        mirror: root.mirrorIcon && root.LayoutMirroring.enabled
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
    ToolTip.visible: root.tooltip !== "" && mouse.containsMouse
    ToolTip.text: UiKit.withShortcut(root.tooltip, root.shortcut)
    ToolTip.delay: 500
}
