import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections
import Brinka.Items

// Moves the selected items into the chosen collection (none: unsorted).
// Closes with true once the move is saved.
Item {
    id: root

    property int count: 0
    property var itemIds: []
    property var chosen: null
    property bool isLoading: false

    signal closeRequested(var result)

    // The move is written on this device at once (and sent when the backend
    // can be reached), so the dialog closes without waiting; the outcome
    // comes as a toast.
    function move() {
        if (root.isLoading)
            return
        root.isLoading = true
        const target = root.chosen && root.chosen.valid ? root.chosen.collectionId : null
        Items.bulkUpdateCollection(root.itemIds, target, function(saved) {
            if (saved)
                Dialogs.showCustomToast(Tr.t("items_updated_successfully"), ToastType.Success)
            else
                Dialogs.showCustomToast(Tr.t("failed_to_update_items"), ToastType.Error)
        })
        root.closeRequested(true)
    }

    implicitWidth: UiKit.isMobile(Window.width) ? Window.width * 0.9 : 450
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SvgIcon {
                size: 22
                path: "assets/icons/folder-input.svg"
                color: AppColors.primary
            }
            AppText {
                Layout.fillWidth: true
                text: Tr.t("move_items")
                textStyle: AppTextStyles.title
            }
            IconButton {
                objectName: "moveCloseButton"
                iconPath: "assets/icons/x.svg"
                tooltip: Tr.t("close")
                shortcut: "Esc"
                onTapped: root.closeRequested(undefined)
            }
        }
        AppText {
            Layout.fillWidth: true
            text: Tr.t("move_selected_items_to", [root.count])
            color: AppColors.muted
        }
        SelectCollectionWidget {
            objectName: "moveCollectionChooser"
            Layout.fillWidth: true
            selected: root.chosen
            onChosen: function(collection) { root.chosen = collection }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            MainButton {
                objectName: "moveCancelButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                actionText: Tr.t("cancel")
                backgroundColor: "transparent"
                textColor: AppColors.strongText
                borderColor: AppColors.strongBorder
                borderWidth: 1
                onClicked: root.closeRequested(undefined)
            }
            MainButton {
                objectName: "moveConfirmButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                actionText: Tr.t("move")
                isLoading: root.isLoading
                onClicked: root.move()
            }
        }
    }
}
