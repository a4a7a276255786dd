import QtQuick
import Brinka.Core

// One swatch of the colour picker.
Rectangle {
    id: root

    property color fill
    property bool selected: false

    signal tapped()

    width: 30
    height: 30
    radius: 15
    color: fill
    border.width: selected ? 2.5 : 1.5
    border.color: selected ? AppColors.primary : AppColors.faintBorder
    Behavior on border.width { NumberAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
