import QtQuick
import Brinka.Core
import Brinka.Items
import Brinka.Home

// The connection's, the waiting changes' and the first sync's pill: amber
// while there is no connection ("Offline", or "3 changes waiting" when
// changes wait to be sent); calm while changes are being sent ("3 changes
// waiting"), marked red when the backend refused some (a tap lists them);
// else "Syncing 3,000 of 10,000 links" while the full sync brings the
// library. It fades and grows in and out so the header does not jump.
Item {
    id: root

    readonly property bool offline: Configs ? !Configs.isConnected : false
    readonly property int waiting: Outbox ? Outbox.waiting : 0
    readonly property int refusedCount: Outbox ? Outbox.refused.length : 0
    readonly property bool sending: !root.offline && root.waiting > 0
    readonly property bool syncing: !root.offline && root.waiting === 0
                                    && Items !== null && Items.syncTotal > 0
    readonly property bool shown: root.offline || root.sending || root.syncing
    readonly property color tone: root.offline ? AppColors.amberDark
                                  : root.refusedCount > 0 ? AppColors.danger : AppColors.muted
    readonly property string text: {
        if (root.waiting > 0)
            return Tr.plural("changes_waiting", root.waiting)
        if (root.syncing)
            return Tr.t("syncing_links").arg(Tr.number(Items.syncDone)).arg(Tr.number(Items.syncTotal))
        return Tr.t("offline")
    }

    // The refused changes, to discard or send again.
    function showRefused() {
        return Dialogs.showCustomDialog(refusedDialog, {},
                                        { blurBarrier: true, borderRadius: 16, barrierDismissible: true })
    }

    implicitWidth: root.shown ? pill.implicitWidth : 0
    implicitHeight: pill.implicitHeight
    clip: true
    visible: implicitWidth > 0.5

    Behavior on implicitWidth { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

    Component { id: refusedDialog; RefusedChangesDialog {} }

    Rectangle {
        id: pill
        objectName: "offlineBadge"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: content.implicitWidth + 20
        implicitHeight: 28
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: root.offline ? AppColors.warningSoft : AppColors.surface
        border.color: root.offline ? AppColors.amberAccent
                      : root.refusedCount > 0 ? AppColors.danger : AppColors.faintBorder
        border.width: 1
        opacity: root.shown ? 1 : 0
        scale: root.shown ? 1 : 0.8
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Behavior on scale { NumberAnimation { duration: 300 } }
        Accessible.role: root.refusedCount > 0 ? Accessible.Button : Accessible.StaticText
        Accessible.name: root.text
        Accessible.onPressAction: if (root.refusedCount > 0) root.showRefused()

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            SvgIcon {
                objectName: "statusBadgeIcon"
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                path: root.offline ? "assets/icons/wifi-off.svg"
                      : root.refusedCount > 0 ? "assets/icons/danger.svg"
                      : root.sending ? "assets/icons/upload-cloud.svg" : "assets/icons/refresh-cw.svg"
                color: root.tone
            }
            AppText {
                objectName: "statusBadgeText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textStyle: AppTextStyles.labelStrong
                color: root.tone
                wrapMode: Text.NoWrap
            }
        }
        MouseArea {
            objectName: "statusBadgeArea"
            anchors.fill: parent
            enabled: root.refusedCount > 0
            cursorShape: Qt.PointingHandCursor
            onClicked: root.showRefused()
        }
    }
}
