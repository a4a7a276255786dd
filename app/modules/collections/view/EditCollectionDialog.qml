import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Brinka.Core
import Brinka.Collections

// Renames a collection and gives it an emoji. Closes with { name, icon } (no
// icon when none was chosen) or with nothing when cancelled; a blank name
// keeps it open.
Item {
    id: root

    // A CollectionValue.
    property var collection: null
    property string emoji: root.collection ? root.collection.icon : ""
    readonly property alias nameField: nameField
    readonly property alias emojiSheet: sheet

    signal closeRequested(var result)

    function save() {
        const result = CollectionForms.editResult(nameField.text, root.emoji)
        if (result !== null)
            root.closeRequested(result)
    }

    implicitWidth: Math.min(400, (Window.window ? Window.window.width : 400) - 32)
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: root.implicitWidth - 48
        spacing: 20

        AppText {
            text: Tr.t("edit_collection")
            textStyle: AppTextStyles.title
        }
        Row {
            width: parent.width
            spacing: 10
            Rectangle {
                objectName: "emojiButton"
                width: 48
                height: 48
                radius: 12
                color: AppColors.background
                border.width: 0.9
                border.color: iconMouse.containsMouse ? AppColors.primary : AppColors.faintBorder
                Text {
                    textFormat: Text.PlainText
                    objectName: "chosenEmoji"
                    anchors.centerIn: parent
                    visible: root.emoji !== ""
                    text: root.emoji
                    font.pixelSize: 20
                    font.family: "Noto Color Emoji"
                }
                SvgIcon {
                    anchors.centerIn: parent
                    visible: root.emoji === ""
                    size: 20
                    path: "assets/icons/folder.svg"
                    color: AppColors.muted
                }
                MouseArea {
                    id: iconMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sheet.open()
                }
            }
            InputField {
                id: nameField
                objectName: "collectionNameField"
                width: parent.width - 58
                hint: Tr.t("collection_name")
                text: root.collection ? root.collection.name : ""
                autofocus: true
                verticalPadding: 12
                horizontalPadding: 14
                onAccepted: root.save()
            }
        }
        Row {
            width: parent.width
            spacing: 12
            MainButton {
                objectName: "editCancelButton"
                width: (parent.width - parent.spacing) / 2
                actionText: Tr.t("cancel")
                backgroundColor: "transparent"
                borderColor: AppColors.primary
                borderWidth: 1
                textColor: AppColors.isDark ? AppColors.strongText : AppColors.primary
                onClicked: root.closeRequested(undefined)
            }
            MainButton {
                objectName: "editSaveButton"
                width: (parent.width - parent.spacing) / 2
                actionText: Tr.t("save")
                onClicked: root.save()
            }
        }
    }

    // The emoji sheet rises from the bottom of the window.
    Popup {
        id: sheet
        objectName: "emojiSheet"
        parent: Overlay.overlay
        modal: true
        dim: true
        width: parent ? Math.min(parent.width, 640) : 400
        height: 300
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 0
        background: Rectangle {
            color: AppColors.surface
            radius: 16
            border.color: AppColors.faintBorder
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 16
                color: AppColors.surface
            }
        }
        enter: Transition {
            NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; to: sheet.parent ? sheet.parent.height - sheet.height : 0; duration: 200; easing.type: Easing.OutCubic }
        }
        contentItem: EmojiPicker {
            LayoutMirroring.enabled: LanguageManager.isAr
            LayoutMirroring.childrenInherit: true
            onPicked: (emoji) => {
                root.emoji = emoji
                sheet.close()
            }
        }
    }
}
