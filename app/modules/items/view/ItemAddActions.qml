import QtQuick
import Brinka.Collections
import Brinka.Items

// The add actions of the home page's buttons.
QtObject {
    // The collection open right now, or null.
    function openCollection() {
        const current = Collections ? Collections.collectionOfInterest : null
        return current && current.valid ? current : null
    }
    // Quick add, online or not: the new item waits on this device until it
    // can be sent.
    function quickAdd() {
        ItemDialogs.showQuickAddItemDialog(openCollection())
    }
    // The new item buttons.
    function newItem() {
        ItemDialogs.showManualAddItemDialog()
    }
}
