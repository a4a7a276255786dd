import QtQuick
import Brinka.Core
import Brinka.Home

// An amber pill while there is no connection; it fades and grows in and out
// so the header does not jump.
Item {
    id: root

    readonly property bool offline: Configs ? !Configs.isConnected : false

    implicitWidth: root.offline ? pill.implicitWidth : 0
    implicitHeight: pill.implicitHeight
    clip: true
    visible: implicitWidth > 0.5

    Behavior on implicitWidth { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

    Rectangle {
        id: pill
        objectName: "offlineBadge"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: content.implicitWidth + 20
        implicitHeight: 28
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: AppColors.warningSoft
        border.color: AppColors.amberAccent
        border.width: 1
        opacity: root.offline ? 1 : 0
        scale: root.offline ? 1 : 0.8
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Behavior on scale { NumberAnimation { duration: 300 } }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                path: "assets/icons/wifi-off.svg"
                color: AppColors.amberDark
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("offline")
                textStyle: AppTextStyles.labelStrong
                color: AppColors.amberDark
                wrapMode: Text.NoWrap
            }
        }
    }
}
