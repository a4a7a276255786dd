import QtQuick
import Brinka.Core
import Brinka.Auth

// A soft circular glow that floats along a sine wave (amplitude 20, every
// 2 seconds) and, when `sway` is set, drifts sideways by up to 4.
Item {
    id: root

    property color color: "#7B3A99"
    property real diameter: 420
    property bool sway: false
    property real phase

    NumberAnimation on phase {
        from: 0
        to: 2 * Math.PI
        duration: 2000
        loops: Animation.Infinite
        running: root.visible && Motion.loopsRunning
    }

    // Qt 6.4's qmllint sees no ids from outside a component: the marked lines read them.
    Repeater {
        model: 6
        Rectangle {
            required property int index
            width: root.diameter * (1 - index * 0.14) // qmllint disable unqualified
            height: width
            radius: width / 2
            x: (root.width - width) / 2 + (root.sway ? Math.cos(root.phase) * 4 : 0) // qmllint disable unqualified
            y: (root.height - height) / 2 + Math.sin(root.phase) * 20 // qmllint disable unqualified
            color: root.color // qmllint disable unqualified
            opacity: 0.05 + index * 0.015
        }
    }
}
