import QtQuick

// A dashed outline of a rounded rectangle (radius 8) along its whole size:
// stroke 1, dashes of 6 with gaps of 4. Repaints only when the colour or
// the size changes.
Canvas {
    id: root

    property color color: "black"

    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = root.color
        ctx.lineWidth = 1
        ctx.setLineDash([6, 4])
        const r = 8, w = width - 1, h = height - 1, x = 0.5, y = 0.5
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
