import QtQuick
import Brinka.Core

// A labelled button with an icon that the keyboard reaches too: Tab, then
// Enter or Space presses it. "Read" on the details sheet, "Open original"
// in the reader.
Rectangle {
    id: root

    property string label
    property string iconPath: "assets/icons/book-open.svg"
    property color textColor: AppColors.strongText
    property color iconColor: AppColors.accentText
    property color borderColor: AppColors.faintBorder
    property string fontFamily: LanguageManager.fontFamily
    // The icon alone (a narrow toolbar); the label still names it.
    property bool compact: false

    signal tapped()

    implicitWidth: root.compact ? 36 : row.implicitWidth + 24
    implicitHeight: 36
    radius: 10
    color: mouse.containsMouse ? Qt.rgba(root.iconColor.r, root.iconColor.g, root.iconColor.b, 0.1) : "transparent"
    border.color: root.borderColor
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 16
            path: root.iconPath
            color: root.iconColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.compact
            text: root.label
            color: root.textColor
            font.family: root.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    activeFocusOnTab: true
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()
    FocusRing {
        anchors.fill: parent
        anchors.margins: -3
        radius: root.radius + 3
        visible: root.activeFocus
    }
}
