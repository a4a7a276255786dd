import QtQuick

// Makes its component while `active` and drops it when not, like a Loader, as
// a Repeater of one: Qt 6.4's Loader cannot create a component of a file that
// declares its components bound (pragma ComponentBehavior: Bound); a Repeater
// can. The slot takes the item's size, except where it fills: with
// `fillsWidth` (`fillsHeight`) the item takes the slot's width (height).
Item {
    id: root

    property bool active: true
    property Component sourceComponent: null
    property bool fillsWidth: false
    property bool fillsHeight: false
    readonly property Item item: made.item

    implicitWidth: made.item ? (root.fillsWidth ? made.item.implicitWidth : made.item.width) : 0
    implicitHeight: made.item ? (root.fillsHeight ? made.item.implicitHeight : made.item.height) : 0

    QtObject {
        id: made
        property Item item: null
    }
    Repeater {
        model: root.active && root.sourceComponent !== null ? 1 : 0
        delegate: root.sourceComponent
        onItemAdded: (index, item) => {
            if (root.fillsWidth)
                item.width = Qt.binding(() => root.width)
            if (root.fillsHeight)
                item.height = Qt.binding(() => root.height)
            made.item = item
        }
        onItemRemoved: (index, item) => {
            if (made.item === item)
                made.item = null
        }
    }
}
