import QtQuick
import Brinka.Core

// The platform of an item: its icon and name.
Row {
    id: root

    property var item

    spacing: 6
    visible: !!(root.item && root.item.platform)

    SvgIcon {
        anchors.verticalCenter: parent.verticalCenter
        size: 14
        path: root.item && root.item.platformIcon ? root.item.platformIcon : ""
    }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        text: root.item && root.item.platform ? root.item.platform : ""
        textStyle: AppTextStyles.label
        color: AppColors.muted
        wrapMode: Text.NoWrap
    }
}
