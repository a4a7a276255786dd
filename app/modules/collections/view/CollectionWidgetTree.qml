import QtQuick
import Brinka.Collections

// One collection row with its children below it, expanding over 300 ms.
// The children are read each time the row expands and then follow the add,
// edit and delete events while the row exists.
Column {
    id: root

    // A CollectionValue.
    property var collection: null
    property int depth: 0
    property bool isLast: false
    property var ancestorFlags: []
    property bool absorbInput: false
    // Root rows of a list with the one-open-root rule share this controller.
    property NestedCollectionsController expansionController: null
    property bool mobileStyle: false
    property bool draggable: false
    property bool expanded: false
    property bool addFieldOpen: false
    property real progress: expanded ? 1 : 0
    property real dragOffset: 0
    readonly property alias childrenModel: childrenModel
    readonly property CollectionRowBase header: headerLoader.item as CollectionRowBase
    readonly property real collectionId: root.collection ? root.collection.collectionId : -1

    // A tap on this row or on a row below it.
    signal collectionTapped(var collection)
    signal dragMoved(real sceneY)
    signal dragDropped(real sceneY)

    function expand() {
        if (root.expanded)
            return
        root.expanded = true
        if (root.expansionController && root.depth === 0)
            root.expansionController.expandedId = root.collectionId
        childrenModel.load()
    }
    function collapse() {
        root.expanded = false
    }
    function toggle() {
        if (root.expanded)
            root.collapse()
        else
            root.expand()
    }
    function openAddField() {
        root.expand()
        root.addFieldOpen = true
    }

    enabled: !root.absorbInput
    z: root.header && root.header.dragging ? 10 : 0
    transform: Translate { y: root.dragOffset }

    Behavior on progress {
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }

    CollectionChildrenModel {
        id: childrenModel
    }
    Binding {
        target: childrenModel
        property: "collection"
        value: root.collection
        when: root.collection !== null && root.collection !== undefined
    }

    Connections {
        target: root.expansionController
        enabled: root.depth === 0
        function onExpandedIdChanged() {
            if (root.expanded && root.expansionController.expandedId !== root.collectionId)
                root.collapse()
        }
    }

    Loader {
        id: headerLoader
        width: root.width
        source: root.mobileStyle ? "MobileCollectionItemWidget.qml" : "DesktopCollectionItemWidget.qml"
        onLoaded: {
            const row = item as CollectionRowBase
            row.collection = Qt.binding(() => childrenModel.collection)
            row.depth = Qt.binding(() => root.depth)
            row.isLast = Qt.binding(() => root.isLast)
            row.ancestorFlags = Qt.binding(() => root.ancestorFlags)
            row.expanded = Qt.binding(() => root.expanded)
            row.progress = Qt.binding(() => root.progress)
            row.draggable = Qt.binding(() => root.draggable)
        }
    }
    Connections {
        target: headerLoader.item
        function onTapped() {
            root.collectionTapped(childrenModel.collection)
        }
        function onAddChildRequested() {
            root.openAddField()
        }
        function onToggleRequested() {
            root.toggle()
        }
        function onDragMoved(sceneY, offset) {
            root.dragOffset = offset
            root.dragMoved(sceneY)
        }
        function onDragDropped(sceneY) {
            root.dragOffset = 0
            root.dragDropped(sceneY)
        }
    }

    Item {
        width: root.width
        height: bodyLoader.item ? (bodyLoader.item as Item).implicitHeight * root.progress : 0
        visible: root.progress > 0
        clip: true
        Loader {
            id: bodyLoader
            width: parent.width
            active: root.expanded || root.progress > 0
            // By address: the children hold rows of this same type.
            source: "ChildrenBody.qml"
            onLoaded: {
                item.parentRow = root
                item.model = childrenModel
            }
        }
    }
}
