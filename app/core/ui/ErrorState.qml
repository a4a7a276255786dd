import QtQuick
import Brinka.Core

// The extraction error view: an icon, "Extraction Failed", the message and
// "Try Again".
Column {
    id: root

    property string message

    signal retry()

    spacing: 12

    SvgIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        size: 48
        path: "assets/icons/error-circle.svg"
        color: AppColors.danger
    }
    AppText {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: Tr.t("extraction_failed")
        textStyle: AppTextStyles.title
    }
    AppText {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: root.message
        color: AppColors.muted
        maximumLineCount: 3
        elide: Text.ElideRight
    }
    MainButton {
        objectName: "retryButton"
        width: root.width
        actionText: Tr.t("try_again")
        onClicked: root.retry()
    }
}
