import QtQuick
import Brinka.Core

// A full-width glowing button: a two-colour gradient, white bold text and a
// shadow that grows when hovered or pressed.
Item {
    id: root

    property string text
    readonly property bool lit: mouse.containsMouse || mouse.pressed

    signal tapped()

    implicitWidth: 240
    implicitHeight: 50

    Rectangle {
        anchors.fill: face
        anchors.margins: root.lit ? -8 : -3
        radius: face.radius + (root.lit ? 8 : 3)
        color: Qt.rgba(AppColors.hoverBorder.r, AppColors.hoverBorder.g, AppColors.hoverBorder.b, root.lit ? 0.28 : 0.14)
        Behavior on anchors.margins { NumberAnimation { duration: 200 } }
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 14
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppColors.primary }
            GradientStop { position: 1; color: AppColors.hoverBorder }
        }
        AppText {
            anchors.centerIn: parent
            text: root.text
            color: "white"
            font.pixelSize: 16
            font.weight: Font.Bold
            wrapMode: Text.NoWrap
            lineHeight: 1
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
