import QtQuick

// A dashed outline of a rounded rectangle (radius 8 unless given) along its
// whole size: stroke 1 unless given, dashes of 6 with gaps of 4. Repaints
// only when the look or the size changes.
Canvas {
    id: root

    property color color: "black"
    property real lineWidth: 1
    property real radius: 8

    onColorChanged: requestPaint()
    onLineWidthChanged: requestPaint()
    onRadiusChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = root.color
        ctx.lineWidth = root.lineWidth
        // Canvas dashes are in units of the line width.
        ctx.setLineDash([6 / root.lineWidth, 4 / root.lineWidth])
        const inset = root.lineWidth / 2
        const w = width - root.lineWidth, h = height - root.lineWidth, x = inset, y = inset
        const r = Math.min(root.radius, w / 2, h / 2)
        ctx.beginPath()
        ctx.moveTo(x + r, y)
        ctx.lineTo(x + w - r, y)
        ctx.arcTo(x + w, y, x + w, y + r, r)
        ctx.lineTo(x + w, y + h - r)
        ctx.arcTo(x + w, y + h, x + w - r, y + h, r)
        ctx.lineTo(x + r, y + h)
        ctx.arcTo(x, y + h, x, y + h - r, r)
        ctx.lineTo(x, y + r)
        ctx.arcTo(x, y, x + r, y, r)
        ctx.stroke()
    }
}
