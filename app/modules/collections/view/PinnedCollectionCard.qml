import QtQuick
import Brinka.Core
import Brinka.Collections

// One pinned collection: a folder with its name; a tap narrows the items
// list to it (no navigation, the category tab stays as it is).
Item {
    id: root

    // A CollectionValue.
    property var value: null
    property bool mobileLayout: false
    readonly property real side: root.mobileLayout ? 50 : 130

    function open() {
        if (!root.value || !root.value.valid)
            return
        Collections.openCollection(root.value)
    }

    implicitWidth: root.side
    implicitHeight: root.side

    Rectangle {
        anchors.fill: parent
        radius: root.mobileLayout ? 10 : 16
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(AppColors.highlight, mouse.containsMouse ? 1.25 : 1.1) }
            GradientStop { position: 1; color: AppColors.sidebar }
        }
    }
    SvgIcon {
        anchors.centerIn: parent
        size: root.side * 0.8
        path: "assets/icons/main_folder.svg"
        color: Qt.rgba(1, 1, 1, 0.14)
    }
    Item {
        x: 10
        y: 10
        width: 24
        height: 24
        visible: !root.mobileLayout
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: root.value !== null && root.value.icon !== ""
            text: root.value ? root.value.icon : ""
            font.pixelSize: 20
            font.family: "Noto Color Emoji"
        }
        SvgIcon {
            anchors.centerIn: parent
            visible: root.value === null || root.value.icon === ""
            size: 20
            path: "assets/icons/folder.svg"
            color: "white"
        }
    }
    AppText {
        objectName: "pinnedCardName"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.mobileLayout ? 6 : 12
        text: root.value ? root.value.displayName : ""
        color: "white"
        textStyle: root.mobileLayout ? AppTextStyles.tiny : AppTextStyles.labelStrong
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        horizontalAlignment: root.mobileLayout ? Text.AlignHCenter : Text.AlignLeft
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
    }
}
