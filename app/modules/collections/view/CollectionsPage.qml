import QtQuick
import QtQuick.Controls
import Brinka.Collections

// The mobile collections tab: the collection tree filling the page.
Item {
    id: root

    property NestedCollectionsController controller: null
    readonly property alias tree: tree

    Flickable {
        anchors.fill: parent
        contentHeight: tree.implicitHeight + 32 + 96
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        NestedCollections {
            id: tree
            objectName: "collectionsPageTree"
            x: 16
            y: 16
            width: root.width - 32
            controller: root.controller
            mobileLayout: true
        }
    }
}
