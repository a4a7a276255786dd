import QtQuick
import Brinka.Core
import Brinka.Items

// The library's window-wide keys while its page shows: quick add
// (Ctrl+Shift+S; ⇧⌘S on macOS), a new item (Ctrl+N; ⌘N) and Ctrl+V with an
// address on the clipboard (no text field focused). An open dialog takes
// the keys first. Links from the browser (brinka://add) and links or
// bookmark files dropped on the window arrive here too.
Item {
    id: root

    ItemAddActions { id: actions }

    // Links wait while no library page shows; the first to show takes them.
    property bool counted: false
    function count(shown) {
        if (shown === root.counted)
            return
        root.counted = shown
        if (shown)
            LinkCapture.libraryShown()
        else
            LinkCapture.libraryHidden()
    }
    onVisibleChanged: root.count(root.visible)
    Component.onCompleted: root.count(root.visible)
    Component.onDestruction: root.count(false)

    Shortcut {
        sequence: "Ctrl+Shift+S"
        enabled: root.visible
        onActivated: actions.quickAdd()
    }
    Shortcut {
        sequence: "Ctrl+N"
        enabled: root.visible
        onActivated: actions.newItem()
    }
    Shortcut {
        sequence: "Ctrl+V"
        enabled: root.visible
        onActivated: LinkCapture.paste(root.Window.activeFocusItem)
    }

    Connections {
        target: LinkCapture
        enabled: root.visible
        function onQuickAddRequested(url, title, collection) {
            ItemDialogs.showQuickAddWith(url, title, collection)
        }
        function onSavedStraightAway(itemId) {
            undoBar.show(itemId)
        }
        function onSaveFailed() {
            Dialogs.showCustomToast(Tr.t("failed_to_save"), ToastType.Error)
        }
        function onItemRequested(itemId) {
            ItemDialogs.showItemDetails(itemId, {})
        }
        function onImportRequested() {
            if (AppRouter.location !== "/profile")
                AppRouter.push("/profile")
        }
    }

    // Over the whole window: a link from a browser or a bookmark file.
    DropArea {
        parent: root.Window.contentItem
        anchors.fill: parent
        enabled: root.visible
        onDropped: (drop) => {
            if (LinkCapture.offerDrop(drop.urls, drop.hasText ? drop.text : ""))
                drop.accept(Qt.CopyAction)
        }
    }

    CaptureUndoBar {
        id: undoBar
        parent: root.Window.contentItem
    }
}
