import QtQuick
import Brinka.Core
import Brinka.Items

// One block of an article in the reader: a heading, a paragraph, a list,
// a quote, code, a figure or a table, set in the reader's look. Text comes
// as StyledText the reader model built from the spans (escaped there);
// code and table cells are plain text. Its own direction decides its
// alignment, whatever the app's language.
Item {
    id: root

    required property string kind
    required property int level
    required property bool ordered
    required property bool header
    required property string html
    required property var entries
    required property string text
    required property string src
    required property string alt
    required property var rows
    required property bool rtl

    property ReaderLook look
    property ReaderModel reader
    // Space below, as between paragraphs.
    readonly property real gap: root.look ? root.look.textSize * 0.9 : 16

    readonly property bool isText: root.kind === "heading" || root.kind === "paragraph"

    implicitHeight: (root.isText ? textBlock.implicitHeight : body.implicitHeight) + root.gap

    // Headings and paragraphs, the most of an article, are text alone.
    ReaderText {
        id: textBlock
        objectName: root.kind === "heading" ? "readerHeading" : "readerParagraph"
        width: root.width
        visible: root.isText
        look: root.look
        reader: root.reader
        rightToLeft: root.rtl
        text: root.isText ? root.html : ""
        font.pixelSize: root.kind === "heading" ? root.look.headingSize(root.level) : root.look.textSize
        font.weight: root.kind === "heading" ? Font.DemiBold : Font.Normal
        lineHeight: root.kind === "heading" ? 1.3 : 1.6
        topPadding: root.kind === "heading" ? root.look.textSize * 0.6 : 0
    }
    // The other kinds, each from its own file, made only for blocks of it.
    Loader {
        id: body
        width: root.width
        active: !root.isText
        function load() {
            const files = { list: "ReaderListBlock.qml", quote: "ReaderQuoteBlock.qml", code: "ReaderCodeBlock.qml",
                            figure: "ReaderFigureBlock.qml", table: "ReaderTableBlock.qml" }
            if (files[root.kind])
                body.setSource(Qt.resolvedUrl(files[root.kind]), { block: root })
        }
        Component.onCompleted: body.load()
    }
    onKindChanged: body.load()
}
