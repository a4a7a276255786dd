import QtQuick
import Brinka.Core

// The typed dialog: icon badge, title, message and one or two buttons.
Item {
    id: root

    property int dialogType: DialogType.Success
    property string title
    property string message
    property string actionText
    readonly property var look: UiKit.dialogLook(root.dialogType)
    readonly property color accent: look.accentColor

    signal closeRequested(var result)

    implicitWidth: UiKit.alertDialogWidth(Window.width > 0 ? Window.width : 1280)
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: root.implicitWidth - 48
        spacing: 14

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 84
            height: 84
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.08)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 60
                height: 60
                radius: 30
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.16)
                SvgIcon {
                    objectName: "dialogIcon"
                    anchors.centerIn: parent
                    size: 28
                    path: {
                        const source = root.look.iconSource
                        if (source.startsWith("assets/"))
                            return source
                        return source === "glyph:check" ? "assets/icons/check-circle.svg" : "assets/icons/delete.svg"
                    }
                    color: root.accent
                }
            }
        }
        AppText {
            objectName: "dialogTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title !== "" ? root.title : Tr.t(root.look.titleKey)
            textStyle: AppTextStyles.title
        }
        AppText {
            objectName: "dialogMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message !== "" ? root.message : Tr.t(root.look.messageKey)
            color: AppColors.muted
        }
        Item { width: 1; height: 4 }
        Row {
            id: buttons
            width: parent.width
            spacing: 12
            visible: root.look.hasCancel
            MainButton {
                objectName: "cancelButton"
                width: (buttons.width - buttons.spacing) / 2
                actionText: Tr.t("cancel")
                backgroundColor: "transparent"
                borderColor: root.accent
                borderWidth: 1
                textColor: root.accent
                onClicked: root.closeRequested(undefined)
            }
            MainButton {
                objectName: "actionButton"
                width: (buttons.width - buttons.spacing) / 2
                actionText: root.actionText !== "" ? root.actionText : Tr.t(root.look.actionKey)
                backgroundColor: root.accent
                onClicked: root.closeRequested(true)
            }
        }
        MainButton {
            objectName: "okButton"
            width: parent.width
            visible: !root.look.hasCancel
            actionText: Tr.t("ok")
            backgroundColor: root.accent
            onClicked: root.closeRequested(undefined)
        }
    }
}
