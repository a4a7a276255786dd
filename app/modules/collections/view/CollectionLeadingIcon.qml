import QtQuick
import Brinka.Core

// A collection's emoji, or the folder icon for the first two levels; deeper
// rows without an emoji show nothing.
Item {
    id: root

    property string emoji: ""
    property int depth: 0
    // Unset: the theme's secondary text colour.
    property var color: undefined
    readonly property real size: depth === 0 ? 18 : (depth === 1 ? 16 : 14)
    readonly property bool showsEmoji: emoji !== ""
    readonly property bool showsFolder: !showsEmoji && depth <= 1

    implicitWidth: showsEmoji || showsFolder ? size : 0
    implicitHeight: size

    Text {
        textFormat: Text.PlainText
        objectName: "leadingEmoji"
        anchors.centerIn: parent
        visible: root.showsEmoji
        text: root.emoji
        font.pixelSize: root.size
        font.family: "Noto Color Emoji"
    }
    SvgIcon {
        objectName: "leadingFolder"
        anchors.centerIn: parent
        visible: root.showsFolder
        size: root.size
        path: "assets/icons/folder.svg"
        color: root.color !== undefined ? root.color : AppColors.muted
    }
}
