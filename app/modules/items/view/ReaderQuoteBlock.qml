pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Items

// A quote of an article in the reader: its paragraphs beside a rule on the
// side the quote starts from.
Item {
    id: root

    required property ReaderBlock block

    objectName: "readerQuote"
    implicitHeight: quoteColumn.implicitHeight
    Rectangle {
        width: 3
        height: parent.height
        x: root.block.rtl ? parent.width - width : 0
        radius: 1.5
        color: root.block.look.ruleColor
    }
    Column {
        id: quoteColumn
        x: root.block.rtl ? 0 : root.block.look.textSize * 1.2
        width: parent.width - root.block.look.textSize * 1.2
        spacing: root.block.look.textSize * 0.6
        Repeater {
            model: root.block.entries
            ReaderText {
                look: root.block.look
                reader: root.block.reader
                required property var modelData
                width: quoteColumn.width
                rightToLeft: modelData.rtl
                text: modelData.html
                font.italic: true
                color: root.block.look.mutedColor
            }
        }
    }
}
