pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Collections

// A column of tree rows for one level. When reorderable, a dragged row is
// dropped between the rows around the pointer and reported as the old index
// and the new index counted before the row is taken out.
Item {
    id: root

    property alias model: repeater.model
    property int depth: 0
    property var ancestorFlags: []
    property bool reorderable: false
    property bool absorbInput: false
    property NestedCollectionsController expansionController: null
    property bool mobileStyle: false
    readonly property alias count: repeater.count
    property int dragIndex: -1
    property int dropIndex: -1

    signal moveRequested(int oldIndex, int newIndex)
    // A tap on a row of this list or on a row below one.
    signal collectionTapped(var collection)

    function rowAt(index) {
        return repeater.itemAt(index)
    }
    // The drop index for a pointer at `sceneY` while row `from` is dragged.
    function dropIndexAt(from, sceneY) {
        const y = column.mapFromItem(null, 0, sceneY).y
        let before = 0
        for (let i = 0; i < repeater.count; ++i) {
            const row = repeater.itemAt(i)
            if (i !== from && row && row.y + row.height / 2 < y)
                ++before
        }
        return before >= from ? before + 1 : before
    }
    function trackDrag(from, sceneY) {
        root.dragIndex = from
        root.dropIndex = dropIndexAt(from, sceneY)
    }
    function finishDrag(from, sceneY) {
        const to = dropIndexAt(from, sceneY)
        root.dragIndex = -1
        root.dropIndex = -1
        if (to !== from && to !== from + 1)
            root.moveRequested(from, to)
    }

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width

        Repeater {
            id: repeater
            delegate: CollectionWidgetTree {
                required collection
                required property int index
                width: column.width
                depth: root.depth
                isLast: index === repeater.count - 1
                // The parent's flags and one more: whether this row has a
                // following sibling (its own children continue that line).
                ancestorFlags: root.depth === 0 ? [] : root.ancestorFlags.concat([!isLast])
                absorbInput: root.absorbInput
                expansionController: root.depth === 0 ? root.expansionController : null
                onCollectionTapped: (collection) => root.collectionTapped(collection)
                mobileStyle: root.mobileStyle
                draggable: root.reorderable
                onDragMoved: (sceneY) => root.trackDrag(index, sceneY)
                onDragDropped: (sceneY) => root.finishDrag(index, sceneY)
            }
        }
    }

    // Where the dragged row will land.
    Rectangle {
        objectName: "dropIndicator"
        visible: root.dragIndex >= 0 && root.dropIndex !== root.dragIndex && root.dropIndex !== root.dragIndex + 1
        x: root.depth * 24
        width: root.width - x
        height: 2
        radius: 1
        color: AppColors.amberAccent
        y: {
            if (root.dropIndex < 0)
                return 0
            const row = root.dropIndex < repeater.count ? repeater.itemAt(root.dropIndex) : null
            return row ? row.y - 1 : column.height - 1
        }
    }
}
