import QtQml
import Brinka.Core

// Applies a typed search to the items 300 ms after the last change; an empty
// text applies no search at all.
Timer {
    id: root

    property string text: ""

    function changed(newText) {
        root.text = newText
        root.restart()
    }

    interval: 300
    repeat: false
    onTriggered: {
        if (Items)
            Items.setSearchText(root.text)
    }
}
