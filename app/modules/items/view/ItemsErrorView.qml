import QtQuick
import Brinka.Core

// The items could not be loaded: the message and a retry button.
Item {
    id: root

    property string message

    signal retry()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 360)
        spacing: 12

        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 48
            path: "assets/icons/error-circle.svg"
            color: AppColors.danger
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("could_not_load_items")
            textStyle: AppTextStyles.title
        }
        AppText {
            objectName: "itemsErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message !== "" ? Tr.failure(root.message) : Tr.t("something_went_wrong")
            color: AppColors.muted
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        MainButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            height: 44
            actionText: Tr.t("retry")
            onClicked: root.retry()
        }
    }
}
