pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core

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

    Repeater {
        model: 6
        Rectangle {
            required property int index
            width: root.diameter * (1 - index * 0.14)
            height: width
            radius: width / 2
            x: (root.width - width) / 2 + (root.sway ? Math.cos(root.phase) * 4 : 0)
            y: (root.height - height) / 2 + Math.sin(root.phase) * 20
            color: root.color
            opacity: 0.05 + index * 0.015
        }
    }
}
