pragma Singleton
import QtQuick
import Brinka.Core

// The item dialogs the library opens: quick add and the item form.
QtObject {
    // Quick add; `collection` (a CollectionValue or null) is pre-selected.
    function showQuickAddItemDialog(collection) {
        return Promise.resolve(undefined)
    }
    // The item form: a new item when `itemId` is empty or undefined, else the
    // edit form of the item with that id in the items list.
    function showManualAddItemDialog(itemId) {
        return Promise.resolve(undefined)
    }
}
