import QtQuick
import Brinka.Core

// A compact button with a plus that turns a quarter turn while hovered.
Rectangle {
    id: root

    property string label
    property string iconPath: "assets/icons/plus.svg"

    signal tapped()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 38
    radius: 10
    color: mouse.containsMouse ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08) : "transparent"
    border.color: AppColors.faintBorder

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 18
            path: root.iconPath
            color: AppColors.accentText
            rotation: mouse.containsMouse ? 90 : 0
            Behavior on rotation { NumberAnimation { duration: 300 } }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textStyle: AppTextStyles.labelStrong
            wrapMode: Text.NoWrap
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    // Tab reaches it; Enter or Space presses it.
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
