import QtQuick
import Brinka.Core

// The delete confirmation shared by items and collections; a caller may say
// what goes and what stays in its own title and message.
Item {
    id: root

    property string title: ""
    property string message: ""

    signal closeRequested(var result)

    implicitWidth: UiKit.alertDialogWidth(Window.width > 0 ? Window.width : 1280)
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: root.implicitWidth - 48
        spacing: 14

        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 110
            path: "assets/icons/delete_illus.svg"
        }
        AppText {
            objectName: "dialogTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title !== "" ? root.title : Tr.t("delete_item_title")
            textStyle: AppTextStyles.title
        }
        AppText {
            objectName: "dialogMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message !== "" ? root.message : Tr.t("delete_item_message")
            color: AppColors.muted
        }
        Item { width: 1; height: 4 }
        Row {
            id: buttons
            width: parent.width
            spacing: 12
            MainButton {
                objectName: "cancelButton"
                width: (buttons.width - buttons.spacing) / 2
                actionText: Tr.t("cancel")
                backgroundColor: "transparent"
                borderColor: AppColors.danger
                borderWidth: 1
                textColor: AppColors.danger
                onClicked: root.closeRequested(undefined)
            }
            MainButton {
                objectName: "actionButton"
                width: (buttons.width - buttons.spacing) / 2
                actionText: Tr.t("delete")
                backgroundColor: AppColors.danger
                onClicked: root.closeRequested(true)
            }
        }
    }
}
