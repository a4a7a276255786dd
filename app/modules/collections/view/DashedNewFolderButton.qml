import QtQuick
import Brinka.Core

// "Create collection" inside a dashed outline, under the root list.
Item {
    id: root

    property color color: AppColors.muted
    property color hoverColor: AppColors.primary

    signal tapped()

    implicitHeight: 40

    DashedBorder {
        anchors.fill: parent
        color: mouse.containsMouse ? root.hoverColor : Qt.rgba(root.color.r, root.color.g, root.color.b, 0.5)
    }
    IconAction {
        anchors.centerIn: parent
        iconPath: "assets/icons/folder-new.svg"
        label: Tr.t("create_collection")
        size: 16
        color: mouse.containsMouse ? root.hoverColor : root.color
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
