import QtQuick
import Brinka.Core

// A small round button on the surface colour holding an SVG icon.
Rectangle {
    id: root

    property string iconPath
    property color iconColor: AppColors.strongText
    property color borderColor: "transparent"

    signal tapped()

    implicitWidth: 34
    implicitHeight: 34
    radius: width / 2
    color: mouse.containsMouse ? Qt.darker(AppColors.surface, 1.05) : AppColors.surface
    border.color: root.borderColor
    border.width: root.borderColor.a > 0 ? 1 : 0

    SvgIcon {
        anchors.centerIn: parent
        size: 16
        path: root.iconPath
        color: root.iconColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
