pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Items

// A list of an article in the reader: each entry with its marker (numbers
// per level, or bullets), indented by its level, in its own direction.
Column {
    id: root

    required property ReaderBlock block

    objectName: "readerList"
    spacing: root.block.look.textSize * 0.35
    Repeater {
        model: root.block.entries
        Row {
            id: entry
            required property var modelData
            readonly property real indent: (entry.modelData.level + 1) * root.block.look.textSize * 1.4
            width: root.block.width
            layoutDirection: entry.modelData.rtl ? Qt.RightToLeft : Qt.LeftToRight
            Text {
                width: entry.indent
                text: entry.modelData.marker
                textFormat: Text.PlainText
                color: root.block.look.mutedColor
                font.family: root.block.look.fontFamily(entry.modelData.rtl)
                font.pixelSize: root.block.look.textSize
                lineHeight: 1.6
                lineHeightMode: Text.ProportionalHeight
                horizontalAlignment: entry.modelData.rtl ? Text.AlignLeft : Text.AlignRight
                rightPadding: entry.modelData.rtl ? 0 : root.block.look.textSize * 0.5
                leftPadding: entry.modelData.rtl ? root.block.look.textSize * 0.5 : 0
            }
            ReaderText {
                look: root.block.look
                reader: root.block.reader
                width: root.block.width - entry.indent
                rightToLeft: entry.modelData.rtl
                text: entry.modelData.html
            }
        }
    }
}
