import QtQuick
import QtQuick.Controls

// The root window of the app.
ApplicationWindow {
    id: root

    width: 1280
    height: 800
    visible: true
    title: "Brinka"

    Rectangle {
        anchors.fill: parent
        color: "#F7F5F0"

        Text {
            anchors.centerIn: parent
            text: "Brinka"
            font.pixelSize: 32
            color: "#2B2540"
        }
    }
}
