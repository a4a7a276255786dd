pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Items

// Code of an article in the reader: plain text as written, left to right,
// long lines scrolling sideways.
Rectangle {
    id: root

    required property ReaderBlock block

    objectName: "readerCode"
    implicitHeight: codeScroll.height + 24
    radius: 8
    color: root.block.look.codeBackground
    // Long lines scroll sideways rather than wrap.
    Flickable {
        id: codeScroll
        x: 12
        y: 12
        width: parent.width - 24
        height: codeText.implicitHeight
        contentWidth: codeText.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Text {
            id: codeText
            text: root.block.text
            textFormat: Text.PlainText
            color: root.block.look.textColor
            font.family: "monospace"
            font.pixelSize: Math.round(root.block.look.textSize * 0.85)
            lineHeight: 1.4
            lineHeightMode: Text.ProportionalHeight
        }
    }
}
