import QtQuick
import Brinka.Core

// The "new folder" image button of the collection headers, with an optional
// label; it does nothing while disabled.
Item {
    id: root

    property string label: ""
    property color color: AppColors.strongText

    signal tapped()

    implicitWidth: row.implicitWidth + 12
    implicitHeight: 34
    opacity: root.enabled ? 1 : 0.4

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: mouse.containsMouse && root.enabled ? Qt.rgba(root.color.r, root.color.g, root.color.b, 0.08) : "transparent"
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 26
            path: "assets/icons/folder-new.svg"
            color: root.color
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.label !== ""
            text: root.label
            color: root.color
            textStyle: AppTextStyles.labelStrong
            wrapMode: Text.NoWrap
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.tapped()
    }
}
