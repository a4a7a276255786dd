pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core

// The owl in a faintly tinted circle with a breathing glow of the primary
// colour: the glow grows from 8 to 24 while the whole scales 0.95 to 1.05,
// 2 s each way, for ever.
Item {
    id: root

    property real pulse
    // Whether the glow breathes now (it rests while the app is in the
    // background or motion is reduced).
    readonly property bool breathing: breath.running

    implicitWidth: 120
    implicitHeight: 120
    scale: 0.95 + 0.1 * pulse

    SequentialAnimation on pulse {
        id: breath
        loops: Animation.Infinite
        running: root.visible && Motion.loopsRunning
        NumberAnimation { from: 0; to: 1; duration: 2000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 2000; easing.type: Easing.InOutQuad }
    }

    readonly property real glow: 8 + 16 * pulse

    Repeater {
        model: 4
        Rectangle {
            required property int index
            anchors.centerIn: parent
            width: 88 + root.glow * (index + 1) / 2
            height: width
            radius: width / 2
            color: "transparent"
            border.width: root.glow / 4
            border.color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b,
                                  0.16 - index * 0.035)
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 88
        height: 88
        radius: 44
        color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
        border.color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.25)
        SvgIcon {
            anchors.centerIn: parent
            size: 60
            path: "assets/icons/owl.svg"
        }
    }
}
