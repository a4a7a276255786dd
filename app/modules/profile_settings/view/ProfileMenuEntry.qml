import QtQuick
import Brinka.Core

// One entry of the profile menu: a row of content that reacts to a tap.
Rectangle {
    id: root

    default property alias content: row.data

    signal tapped()

    implicitHeight: 44
    radius: 10
    color: mouse.containsMouse ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.06)
                               : "transparent"

    Row {
        id: row
        x: 10
        width: parent.width - 20
        height: parent.height
        spacing: 10
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
