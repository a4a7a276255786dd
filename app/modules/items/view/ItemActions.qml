import QtQuick
import Brinka.Core
import Brinka.Items

// A card's read, pin, edit and delete buttons.
Row {
    id: root

    property var item

    spacing: 2

    IconButton {
        objectName: "readAction"
        width: 28
        height: 28
        iconSize: 15
        iconPath: "assets/icons/book-open.svg"
        tooltip: Tr.t("read_item")
        shortcut: "R"
        onTapped: ItemDialogs.showReader(root.item.id, root.item)
    }
    IconButton {
        objectName: "pinAction"
        width: 28
        height: 28
        iconSize: 15
        iconPath: root.item && root.item.isPinned ? "assets/icons/pin-filled.svg" : "assets/icons/pin.svg"
        color: root.item && root.item.isPinned ? AppColors.primary : AppColors.softIcon
        tooltip: root.item && root.item.isPinned ? Tr.t("unpin_item") : Tr.t("pin_item")
        onTapped: Items.togglePinItem(root.item.id)
    }
    IconButton {
        objectName: "editAction"
        width: 28
        height: 28
        iconSize: 15
        iconPath: "assets/icons/edit.svg"
        tooltip: Tr.t("edit_item_tooltip")
        onTapped: ItemDialogs.showManualAddItemDialog(root.item.id)
    }
    IconButton {
        objectName: "deleteAction"
        width: 28
        height: 28
        iconSize: 15
        iconPath: "assets/icons/delete.svg"
        color: AppColors.danger
        tooltip: Tr.t("delete_item_tooltip")
        onTapped: {
            const id = root.item.id
            Dialogs.showAlertDialog(DialogType.Delete).then(function(confirmed) {
                if (confirmed === true)
                    Items.deleteItem(id)
            })
        }
    }
}
