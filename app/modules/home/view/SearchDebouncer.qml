import QtQml
import Brinka.Items

// Applies a typed search to the items 300 ms after the last change; an empty
// text applies no search at all. Tells its field when the search was cleared
// elsewhere (the empty state's button), so the field does not keep old words.
Timer {
    id: root

    property string text: ""
    readonly property Connections filterWatch: Connections {
        target: Items
        function onFilterChanged() {
            if (Items.searchQ === "" && root.text !== "" && !root.running) {
                root.text = ""
                root.clearedElsewhere()
            }
        }
    }

    signal clearedElsewhere()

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
