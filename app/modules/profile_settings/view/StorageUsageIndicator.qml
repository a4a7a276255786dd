import QtQuick
import Brinka.Core
import Brinka.Profile

// The storage used by the signed-in user: the figures and a bar coloured by
// how full the quota is. Follows every change of the registered profile.
Rectangle {
    id: root

    property color textColor: AppColors.muted
    property real inset: 12
    readonly property color barColor: {
        switch (info.usageBand) {
        case ProfileInfo.Green: return "#13DA08"
        case ProfileInfo.Amber: return "#FFC107"
        case ProfileInfo.Orange: return "#FF9800"
        default: return AppColors.danger
        }
    }

    implicitWidth: 240
    implicitHeight: column.implicitHeight + 2 * inset
    color: Qt.rgba(1, 1, 1, 0.09)
    radius: 12

    ProfileInfo { id: info }

    Column {
        id: column
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(label.implicitHeight, 18)
            SvgIcon {
                id: cloud
                objectName: "storageIcon"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                path: "assets/icons/cloud.svg"
                color: root.textColor
            }
            AppText {
                id: label
                objectName: "storageLabel"
                anchors.left: cloud.right
                anchors.leftMargin: 6
                anchors.right: figures.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("cloud_storage")
                textStyle: AppTextStyles.labelStrong
                color: root.textColor
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
            AppText {
                id: figures
                objectName: "storageFigures"
                // At the end of the row (the left in Arabic); the figures
                // themselves read left to right in both languages.
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: info.usageText
                textStyle: AppTextStyles.label
                color: root.textColor
                wrapMode: Text.NoWrap
            }
        }
        Rectangle {
            id: track
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(AppColors.muted.r, AppColors.muted.g, AppColors.muted.b, 0.3)
            Rectangle {
                objectName: "storageBar"
                height: parent.height
                radius: parent.radius
                color: root.barColor
                property real value: 0
                width: track.width * value
                Component.onCompleted: value = Qt.binding(() => info.usageFraction)
                Behavior on value { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            }
        }
    }
}
