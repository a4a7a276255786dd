pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Collections

// The children of one expanded row, reorderable, and the row's field for a
// new sub-collection.
Column {
    id: root

    // The CollectionWidgetTree whose children these are.
    property CollectionWidgetTree parentRow: null
    property CollectionChildrenModel model: null
    readonly property int depth: root.parentRow ? root.parentRow.depth + 1 : 1

    CollectionRowsList {
        objectName: "childRows"
        width: root.width
        visible: root.model !== null && root.model.count > 0
        model: root.model
        depth: root.depth
        ancestorFlags: root.parentRow ? root.parentRow.ancestorFlags : []
        reorderable: true
        absorbInput: root.model !== null && root.model.reordering
        onCollectionTapped: (collection) => {
            if (root.parentRow)
                root.parentRow.collectionTapped(collection)
        }
        mobileStyle: root.parentRow ? root.parentRow.mobileStyle : false
        onMoveRequested: (oldIndex, newIndex) => root.model.move(oldIndex, newIndex)
    }
    // The gap under an expanded row that has no children.
    Item {
        implicitHeight: 8
        visible: (root.model === null || root.model.count === 0) && !(root.parentRow && root.parentRow.addFieldOpen)
    }
    Item {
        width: root.width
        height: addSwitch.height > 0 ? addSwitch.height + 8 : 0
        visible: addSwitch.progress > 0
        SizeFadeSwitch {
            id: addSwitch
            y: 4
            x: root.LayoutMirroring.enabled ? 16 : root.depth * 24 + 16
            width: root.width - root.depth * 24 - 32
            height: implicitHeight
            shown: root.parentRow !== null && root.parentRow.addFieldOpen
            sourceComponent: AddCollectionInputField {
                objectName: "subCollectionField"
                parentCollection: root.parentRow.childrenModel.collection
                onClosed: root.parentRow.addFieldOpen = false
            }
        }
    }
}
