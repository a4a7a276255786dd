import QtQuick
import Brinka.Core
import Brinka.Items
import Brinka.Home

// The connection's and the first sync's pill: amber while there is no
// connection, else "Syncing 3,000 of 10,000 links" while the full sync
// brings the library. It fades and grows in and out so the header does not
// jump.
Item {
    id: root

    readonly property bool offline: Configs ? !Configs.isConnected : false
    readonly property bool syncing: !root.offline && Items !== null && Items.syncTotal > 0
    readonly property bool shown: root.offline || root.syncing

    function count(n: int): string {
        return Number(n).toLocaleString(Qt.locale(LanguageManager.lang), "f", 0)
    }

    implicitWidth: root.shown ? pill.implicitWidth : 0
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
        color: root.syncing ? AppColors.surface : AppColors.warningSoft
        border.color: root.syncing ? AppColors.faintBorder : AppColors.amberAccent
        border.width: 1
        opacity: root.shown ? 1 : 0
        scale: root.shown ? 1 : 0.8
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Behavior on scale { NumberAnimation { duration: 300 } }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                path: root.syncing ? "assets/icons/refresh-cw.svg" : "assets/icons/wifi-off.svg"
                color: root.syncing ? AppColors.muted : AppColors.amberDark
            }
            AppText {
                objectName: "statusBadgeText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.syncing
                      ? Tr.t("syncing_links").arg(root.count(Items.syncDone)).arg(root.count(Items.syncTotal))
                      : Tr.t("offline")
                textStyle: AppTextStyles.labelStrong
                color: root.syncing ? AppColors.muted : AppColors.amberDark
                wrapMode: Text.NoWrap
            }
        }
    }
}
