import QtQuick
import Brinka.Core

// The small mark of an item whose link was found gone.
Rectangle {
    id: root

    objectName: "brokenLinkBadge"
    implicitWidth: label.implicitWidth + 12
    implicitHeight: 20
    radius: 10
    color: AppColors.error

    AppText {
        id: label
        anchors.centerIn: parent
        text: Tr.t("link_broken")
        textStyle: AppTextStyles.label
        color: "white"
        wrapMode: Text.NoWrap
    }
}
