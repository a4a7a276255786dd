import QtQuick
import Brinka.Core

// An indeterminate progress ring. It turns while it is shown: it shows
// work under way, so it does not rest when the user does (see Motion).
Item {
    id: root

    property color color: "white"
    property real strokeWidth: 2

    implicitWidth: 20
    implicitHeight: 20

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = root.strokeWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = root.color
            ctx.beginPath()
            const r = Math.min(width, height) / 2 - root.strokeWidth
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections {
            target: root
            function onColorChanged() { ring.requestPaint() }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.visible && Motion.progressRunning
        }
    }
}
