import QtQuick
import Brinka.Core
import Brinka.Collections
import Brinka.Items

// The add actions of the home page's buttons.
QtObject {
    // The collection open right now, or null.
    function openCollection() {
        const current = Collections ? Collections.collectionOfInterest : null
        return current && current.valid ? current : null
    }
    // The header's quick add: refused while offline.
    function quickAdd() {
        if (Configs && !Configs.isConnected) {
            Dialogs.showCustomToast(Tr.t("offline_add_item"), ToastType.Warning)
            return
        }
        ItemDialogs.showQuickAddItemDialog(openCollection())
    }
    // The mobile centre button opens quick add whatever the connection.
    function quickAddAnyway() {
        ItemDialogs.showQuickAddItemDialog(openCollection())
    }
    // The new item buttons; the item form refuses by itself while offline.
    function newItem() {
        ItemDialogs.showManualAddItemDialog()
    }
}
