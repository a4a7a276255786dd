import QtQuick
import Brinka.Core

// Shared collections are not there yet: an image, a title and a note.
Item {
    id: root

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12
        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 96
            path: "assets/icons/shared.svg"
            color: AppColors.muted
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("shared_collections")
            textStyle: AppTextStyles.title
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("sharing_soon")
            color: AppColors.muted
        }
    }
}
