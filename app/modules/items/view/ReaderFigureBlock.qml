pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Items

// A figure of an article in the reader: the picture through the engine's
// network access (the on-disk image cache; a stand-in while it loads,
// offline or when it fails) and its caption.
Column {
    id: root

    required property ReaderBlock block

    objectName: "readerFigure"
    spacing: 8
    Item {
        width: root.block.width
        height: picture.status === Image.Ready && picture.implicitWidth > 0
                ? Math.min(root.block.width * picture.implicitHeight / picture.implicitWidth, root.block.width * 1.2)
                : Math.min(root.block.width * 0.45, 200)
        Image {
            id: picture
            objectName: "readerImage"
            anchors.fill: parent
            // Through the engine's network access: the on-disk image
            // cache, so a picture seen once shows offline.
            source: root.block.src
            asynchronous: true
            cache: true
            fillMode: Image.PreserveAspectFit
            sourceSize.width: Math.round(root.block.width * Screen.devicePixelRatio)
            Accessible.name: root.block.alt
        }
        Rectangle {
            objectName: "readerImagePlaceholder"
            anchors.fill: parent
            visible: picture.status !== Image.Ready
            radius: 8
            color: root.block.look.codeBackground
            Column {
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 6
                SvgIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 28
                    path: "assets/icons/eye-off.svg"
                    color: root.block.look.mutedColor
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.block.alt !== "" ? root.block.alt : Tr.t("reader_image_unavailable")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: root.block.look.mutedColor
                    font.family: root.block.look.fontFamily(UiKit.isRtlText(text))
                    font.pixelSize: 13
                }
            }
        }
    }
    ReaderText {
        look: root.block.look
        reader: root.block.reader
        width: root.block.width
        visible: root.block.html !== ""
        rightToLeft: root.block.rtl
        text: root.block.html
        color: root.block.look.mutedColor
        font.pixelSize: Math.round(root.block.look.textSize * 0.8)
        horizontalAlignment: Text.AlignHCenter
    }
}
