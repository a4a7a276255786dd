pragma ComponentBehavior: Bound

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

    implicitHeight: body.item ? body.implicitHeight + root.gap : 0

    component Styled: Text {
        id: styled
        property bool rightToLeft: false
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        color: root.look.textColor
        linkColor: root.look.linkColor
        font.family: root.look.fontFamily(styled.rightToLeft)
        font.pixelSize: root.look.textSize
        lineHeight: 1.6
        lineHeightMode: Text.ProportionalHeight
        horizontalAlignment: styled.rightToLeft ? Text.AlignRight : Text.AlignLeft
        onLinkActivated: (link) => root.reader.openLink(link)
        HoverHandler {
            cursorShape: styled.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }

    Loader {
        id: body
        width: root.width
        sourceComponent: {
            switch (root.kind) {
            case "heading": return heading
            case "list": return list
            case "quote": return quote
            case "code": return code
            case "figure": return figure
            case "table": return table
            default: return paragraph
            }
        }
    }

    Component {
        id: heading
        Styled {
            objectName: "readerHeading"
            rightToLeft: root.rtl
            text: root.html
            font.pixelSize: root.look.headingSize(root.level)
            font.weight: Font.DemiBold
            lineHeight: 1.3
            topPadding: root.look.textSize * 0.6
        }
    }
    Component {
        id: paragraph
        Styled {
            objectName: "readerParagraph"
            rightToLeft: root.rtl
            text: root.html
        }
    }
    Component {
        id: list
        Column {
            objectName: "readerList"
            spacing: root.look.textSize * 0.35
            Repeater {
                model: root.entries
                Row {
                    id: entry
                    required property var modelData
                    readonly property real indent: (entry.modelData.level + 1) * root.look.textSize * 1.4
                    width: root.width
                    layoutDirection: entry.modelData.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    Text {
                        width: entry.indent
                        text: entry.modelData.marker
                        textFormat: Text.PlainText
                        color: root.look.mutedColor
                        font.family: root.look.fontFamily(entry.modelData.rtl)
                        font.pixelSize: root.look.textSize
                        lineHeight: 1.6
                        lineHeightMode: Text.ProportionalHeight
                        horizontalAlignment: entry.modelData.rtl ? Text.AlignLeft : Text.AlignRight
                        rightPadding: entry.modelData.rtl ? 0 : root.look.textSize * 0.5
                        leftPadding: entry.modelData.rtl ? root.look.textSize * 0.5 : 0
                    }
                    Styled {
                        width: root.width - entry.indent
                        rightToLeft: entry.modelData.rtl
                        text: entry.modelData.html
                    }
                }
            }
        }
    }
    Component {
        id: quote
        Item {
            objectName: "readerQuote"
            implicitHeight: quoteColumn.implicitHeight
            Rectangle {
                width: 3
                height: parent.height
                x: root.rtl ? parent.width - width : 0
                radius: 1.5
                color: root.look.ruleColor
            }
            Column {
                id: quoteColumn
                x: root.rtl ? 0 : root.look.textSize * 1.2
                width: parent.width - root.look.textSize * 1.2
                spacing: root.look.textSize * 0.6
                Repeater {
                    model: root.entries
                    Styled {
                        required property var modelData
                        width: quoteColumn.width
                        rightToLeft: modelData.rtl
                        text: modelData.html
                        font.italic: true
                        color: root.look.mutedColor
                    }
                }
            }
        }
    }
    Component {
        id: code
        Rectangle {
            objectName: "readerCode"
            implicitHeight: codeScroll.height + 24
            radius: 8
            color: root.look.codeBackground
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
                    text: root.text
                    textFormat: Text.PlainText
                    color: root.look.textColor
                    font.family: "monospace"
                    font.pixelSize: Math.round(root.look.textSize * 0.85)
                    lineHeight: 1.4
                    lineHeightMode: Text.ProportionalHeight
                }
            }
        }
    }
    Component {
        id: figure
        Column {
            objectName: "readerFigure"
            spacing: 8
            Item {
                width: root.width
                height: picture.status === Image.Ready && picture.implicitWidth > 0
                        ? Math.min(root.width * picture.implicitHeight / picture.implicitWidth, root.width * 1.2)
                        : root.width * 0.45
                Image {
                    id: picture
                    objectName: "readerImage"
                    anchors.fill: parent
                    // Through the engine's network access: the on-disk image
                    // cache, so a picture seen once shows offline.
                    source: root.src
                    asynchronous: true
                    cache: true
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: Math.round(root.width * Screen.devicePixelRatio)
                    Accessible.name: root.alt
                }
                Rectangle {
                    objectName: "readerImagePlaceholder"
                    anchors.fill: parent
                    visible: picture.status !== Image.Ready
                    radius: 8
                    color: root.look.codeBackground
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 6
                        SvgIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 28
                            path: "assets/icons/eye-off.svg"
                            color: root.look.mutedColor
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.alt !== "" ? root.alt : Tr.t("reader_image_unavailable")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            color: root.look.mutedColor
                            font.family: root.look.fontFamily(UiKit.isRtlText(text))
                            font.pixelSize: 13
                        }
                    }
                }
            }
            Styled {
                width: root.width
                visible: root.html !== ""
                rightToLeft: root.rtl
                text: root.html
                color: root.look.mutedColor
                font.pixelSize: Math.round(root.look.textSize * 0.8)
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
    Component {
        id: table
        Flickable {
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
                    for (let i = 0; i < root.rows.length; ++i)
                        most = Math.max(most, root.rows[i].length)
                    return most
                }
                columns: grid.cellColumns
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Repeater {
                    model: {
                        // Every row filled to the widest, so the cells line up.
                        const cells = []
                        for (let r = 0; r < root.rows.length; ++r) {
                            for (let c = 0; c < grid.cellColumns; ++c)
                                cells.push({ text: c < root.rows[r].length ? root.rows[r][c] : "",
                                             head: root.header && r === 0 })
                        }
                        return cells
                    }
                    Rectangle {
                        id: cell
                        required property var modelData
                        implicitWidth: Math.min(cellText.implicitWidth, 320) + 20
                        implicitHeight: cellText.implicitHeight + 12
                        color: cell.modelData.head ? root.look.codeBackground : "transparent"
                        border.color: root.look.ruleColor
                        Text {
                            id: cellText
                            x: 10
                            y: 6
                            width: Math.min(implicitWidth, 320)
                            text: cell.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: root.look.textColor
                            font.family: root.look.fontFamily(root.rtl)
                            font.pixelSize: Math.round(root.look.textSize * 0.85)
                            font.weight: cell.modelData.head ? Font.DemiBold : Font.Normal
                            horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                        }
                    }
                }
            }
        }
    }
}
