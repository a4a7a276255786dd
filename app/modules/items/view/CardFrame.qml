import QtQuick
import Brinka.Core

// The frame every item card shares: rounded, a faint border that takes the
// hover colour, and a soft shadow while the pointer is over it.
Item {
    id: root

    readonly property bool hovered: hover.hovered
    default property alias content: body.data

    Rectangle {
        anchors.fill: body
        anchors.topMargin: 3
        anchors.leftMargin: 1
        anchors.rightMargin: -1
        anchors.bottomMargin: -3
        radius: body.radius
        color: Qt.rgba(0, 0, 0, AppColors.isDark ? 0.35 : 0.08)
        opacity: root.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
    Rectangle {
        id: body
        anchors.fill: parent
        radius: 12
        color: AppColors.surface
        border.width: 1
        border.color: root.hovered ? AppColors.hoverBorder : AppColors.faintBorder
        Behavior on border.color { ColorAnimation { duration: 250 } }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
}
