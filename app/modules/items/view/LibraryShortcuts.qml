import QtQuick
import Brinka.Items

// The library's window-wide keys while its page shows: quick add
// (Ctrl+Shift+S; ⇧⌘S on macOS) and a new item (Ctrl+N; ⌘N). An open dialog
// takes the keys first.
Item {
    id: root

    ItemAddActions { id: actions }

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
}
