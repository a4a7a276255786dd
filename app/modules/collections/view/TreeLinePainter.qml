import QtQuick
import Brinka.Core

// The connector lines left of a nested row: the lines of ancestors that have
// following siblings, this row's own line (stopping at the elbow for the
// last sibling) and the curved elbow towards the row.
Canvas {
    id: root

    property int depth: 0
    property bool isLast: false
    // One flag per ancestor level: true where that ancestor has a following sibling.
    property var ancestorFlags: []
    property color color: AppColors.faintBorder
    readonly property real unit: 24

    implicitWidth: depth * unit
    // The lines start on the leading side in both text directions.
    transform: Scale {
        origin.x: root.width / 2
        xScale: root.LayoutMirroring.enabled ? -1 : 1
    }

    onDepthChanged: requestPaint()
    onIsLastChanged: requestPaint()
    onAncestorFlagsChanged: requestPaint()
    onColorChanged: requestPaint()
    onHeightChanged: requestPaint()
    onWidthChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (root.depth <= 0)
            return
        const h = height
        const mid = h / 2
        ctx.strokeStyle = root.color
        ctx.lineWidth = 1.5
        ctx.beginPath()
        for (let i = 0; i <= root.depth - 2; ++i) {
            if (root.ancestorFlags[i] === true) {
                const ax = (i + 0.5) * root.unit
                ctx.moveTo(ax, 0)
                ctx.lineTo(ax, h)
            }
        }
        const x = (root.depth - 0.5) * root.unit
        ctx.moveTo(x, 0)
        ctx.lineTo(x, root.isLast ? mid - 8 : h)
        ctx.moveTo(x, mid - 8)
        ctx.quadraticCurveTo(x, mid, x + 8, mid)
        ctx.lineTo(root.depth * root.unit, mid)
        ctx.stroke()
    }
}
