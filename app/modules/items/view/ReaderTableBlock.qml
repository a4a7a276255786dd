pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Items

// A table of an article in the reader: plain-text cells lined up by
// column, the header row marked, scrolling sideways when wide.
Flickable {
    id: root

    required property ReaderBlock block

    objectName: "readerTable"
    implicitHeight: grid.implicitHeight
    contentWidth: Math.max(width, grid.implicitWidth)
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Grid {
        id: grid
        readonly property int cellColumns: {
            let most = 1
            for (let i = 0; i < root.block.rows.length; ++i)
                most = Math.max(most, root.block.rows[i].length)
            return most
        }
        columns: grid.cellColumns
        layoutDirection: root.block.rtl ? Qt.RightToLeft : Qt.LeftToRight
        Repeater {
            model: {
                // Every row filled to the widest, so the cells line up.
                const cells = []
                for (let r = 0; r < root.block.rows.length; ++r) {
                    for (let c = 0; c < grid.cellColumns; ++c)
                        cells.push({ text: c < root.block.rows[r].length ? root.block.rows[r][c] : "",
                                     head: root.block.header && r === 0 })
                }
                return cells
            }
            Rectangle {
                id: cell
                required property var modelData
                implicitWidth: Math.min(cellText.implicitWidth, 320) + 20
                implicitHeight: cellText.implicitHeight + 12
                color: cell.modelData.head ? root.block.look.codeBackground : "transparent"
                border.color: root.block.look.ruleColor
                Text {
                    id: cellText
                    x: 10
                    y: 6
                    width: Math.min(implicitWidth, 320)
                    text: cell.modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: root.block.look.textColor
                    font.family: root.block.look.fontFamily(root.block.rtl)
                    font.pixelSize: Math.round(root.block.look.textSize * 0.85)
                    font.weight: cell.modelData.head ? Font.DemiBold : Font.Normal
                    horizontalAlignment: root.block.rtl ? Text.AlignRight : Text.AlignLeft
                }
            }
        }
    }
}
