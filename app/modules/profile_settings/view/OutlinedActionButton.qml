import QtQuick
import Brinka.Core

// An outlined button in one colour; a spinner replaces the text while busy.
Rectangle {
    id: root

    property string actionText
    property color accent: AppColors.accentText
    property bool isLoading: false

    signal clicked()

    implicitWidth: Math.max(label.implicitWidth + 40, 120)
    implicitHeight: 44
    radius: 10
    color: mouse.containsMouse && !isLoading ? Qt.rgba(accent.r, accent.g, accent.b, 0.06) : "transparent"
    border.width: 1.2
    border.color: accent

    AppText {
        id: label
        anchors.centerIn: parent
        visible: !root.isLoading
        text: root.actionText
        color: root.accent
        font.pixelSize: 15
        font.weight: Font.Medium
        wrapMode: Text.NoWrap
    }
    Spinner {
        objectName: "outlinedSpinner"
        anchors.centerIn: parent
        width: 20
        height: 20
        visible: root.isLoading
        color: root.accent
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: !root.isLoading
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
