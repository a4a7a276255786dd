pragma Singleton
import QtQuick
import Brinka.Core
import Brinka.Collections

// The item dialogs the library opens: quick add, the item form, the
// details sheet and the reader.
QtObject {
    // The dialog files use this singleton's neighbours, so they are loaded
    // when a dialog is shown.
    function component(name) {
        const loaded = Qt.createComponent(Qt.resolvedUrl(name + ".qml"))
        if (loaded.status === Component.Error)
            console.warn("ItemDialogs: " + loaded.errorString())
        return loaded
    }

    // Quick add; `collection` (a CollectionValue or null) is pre-selected,
    // else the collection the user is looking at.
    function showQuickAddItemDialog(collection) {
        let chosen = collection
        if (!chosen || !chosen.valid)
            chosen = Collections && Collections.collectionOfInterest.valid
                     ? Collections.collectionOfInterest : null
        return Dialogs.showCustomDialog(component("QuickAddItem"), { selectedCollection: chosen },
                                        { blurBarrier: true, borderRadius: 8, barrierDismissible: true })
    }
    // Quick add with a link from elsewhere (the browser, the clipboard, a
    // drop): `collection` a CollectionValue, or null for the usual choice.
    function showQuickAddWith(url, title, collection) {
        let chosen = collection
        if (!chosen || !chosen.valid)
            chosen = Collections && Collections.collectionOfInterest.valid
                     ? Collections.collectionOfInterest : null
        return Dialogs.showCustomDialog(component("QuickAddItem"),
                                        { selectedCollection: chosen, startUrl: url, startTitle: title || "" },
                                        { blurBarrier: true, borderRadius: 8, barrierDismissible: true })
    }
    // The details sheet of an item, over the whole window; `item` (its roles
    // by name) is what it shows while the list has no such row.
    function showItemDetails(itemId, item) {
        if (!Dialogs.host)
            return null
        return component("ItemDetailsSideSheet").createObject(Dialogs.host,
                                                              { itemId: String(itemId), openedWith: item })
    }
    // The reader of an item's readable copy, over the whole window (above
    // the details sheet); `item` (its roles by name) gives the address and
    // the title. Reads the mirror only, so it works offline.
    function showReader(itemId, item) {
        if (!Dialogs.host || itemId === undefined || itemId === null || String(itemId) === "")
            return null
        return component("ReaderView").createObject(Dialogs.host,
                                                    { itemId: String(itemId), openedWith: item || {} })
    }
    // The item form: a new item when `itemId` is empty or undefined, else the
    // edit form of the item with that id in the items list. Works offline:
    // the change waits on this device until it can be sent.
    function showManualAddItemDialog(itemId) {
        const editing = itemId !== undefined && itemId !== null && itemId !== ""
        const props = { itemId: editing ? String(itemId) : "" }
        if (!editing && Collections && Collections.collectionOfInterest.valid)
            props.startCollection = Collections.collectionOfInterest
        // Escape reaches the form, which closes as its close button does.
        return Dialogs.showCustomDialog(component("ManualAddItemSheet"), props,
                                        { blurBarrier: true, borderRadius: 8, barrierDismissible: false,
                                          escapeDismissible: false })
    }
}
