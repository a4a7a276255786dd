import QtQuick
import Brinka.Core
import Brinka.App

// The collection chooser: shows `selected` and reports a new choice.
Item {
    id: root

    // A CollectionValue, or null for none.
    property var selected: null
    signal chosen(var collection)
}
