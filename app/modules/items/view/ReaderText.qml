import QtQuick
import Brinka.Items

// A run of an article's text in the reader's look: StyledText the reader
// model built from the spans (escaped there), aligned by its own direction;
// its links go through the model's check to the browser.
Text {
    id: root

    property ReaderLook look
    property ReaderModel reader
    property bool rightToLeft: false

    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    color: root.look ? root.look.textColor : "black"
    linkColor: root.look ? root.look.linkColor : "blue"
    font.family: root.look ? root.look.fontFamily(root.rightToLeft) : ""
    font.pixelSize: root.look ? root.look.textSize : 18
    lineHeight: 1.6
    lineHeightMode: Text.ProportionalHeight
    horizontalAlignment: root.rightToLeft ? Text.AlignRight : Text.AlignLeft
    onLinkActivated: (link) => { if (root.reader) root.reader.openLink(link) }
    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
