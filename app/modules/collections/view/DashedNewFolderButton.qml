import QtQuick
import Brinka.Core
import Brinka.App

// "Create collection" inside a dashed outline, under the root list.
Item {
    id: root

    signal tapped()

    implicitHeight: 40

    DashedBorder {
        anchors.fill: parent
        color: mouse.containsMouse ? AppColors.primary : AppColors.strongBorder
    }
    IconAction {
        anchors.centerIn: parent
        iconPath: "assets/icons/folder-new.svg"
        label: Tr.t("create_collection")
        size: 16
        color: mouse.containsMouse ? AppColors.primary : AppColors.muted
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
