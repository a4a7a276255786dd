import QtQuick
import Brinka.Core
import Brinka.App

// The items area of the library: the items state holder's list as a grid or a
// list, with selection, bulk actions and the loading, empty and error states.
Item {
    id: root

    // 0 = grid, 1 = list; the page's layout tabs decide.
    property int layoutIndex: 0
    property real padding: 16
    // Offered by the empty state when set (a function), or null.
    property var onAddItem: null
}
