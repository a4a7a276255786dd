import QtQuick
import Brinka.Core

// The empty image upload: a dashed circle with a person (avatar look) or a
// dashed rectangle with an upload cloud, the title and the subtitle.
Item {
    id: root

    property bool avatar: false
    property string title
    property string subtitle
    property bool highlighted: false

    signal tapped()

    DashedBorder {
        objectName: "uploadOutline"
        anchors.fill: parent
        radius: root.avatar ? width / 2 : 12
        lineWidth: root.highlighted ? 1.8 : 1.5
        color: root.highlighted ? AppColors.primary
                                : Qt.rgba(AppColors.muted.r, AppColors.muted.g, AppColors.muted.b, 0.4)
    }
    SvgIcon {
        anchors.centerIn: parent
        visible: root.avatar
        size: 36
        path: "assets/icons/user.svg"
        color: AppColors.muted
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 24
        visible: !root.avatar
        spacing: 6
        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 32
            path: "assets/icons/upload-cloud.svg"
            color: root.highlighted ? AppColors.primary : AppColors.muted
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            textStyle: AppTextStyles.body
        }
        AppText {
            width: parent.width
            visible: root.subtitle !== ""
            horizontalAlignment: Text.AlignHCenter
            text: root.subtitle
            textStyle: AppTextStyles.label
            color: AppColors.muted
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
