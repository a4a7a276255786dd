import QtQuick
import Brinka.Core

// A link of the settings tab: icon, label and an open-in-new-window mark.
Item {
    id: root

    property string iconPath
    property string label

    signal tapped()

    implicitHeight: 48

    SvgIcon {
        id: icon
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        size: 20
        path: root.iconPath
        color: AppColors.softIcon
    }
    AppText {
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: mark.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        textStyle: AppTextStyles.body
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
    SvgIcon {
        id: mark
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        size: 16
        path: "assets/icons/external-link.svg"
        color: AppColors.muted
        mirror: root.LayoutMirroring.enabled
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
