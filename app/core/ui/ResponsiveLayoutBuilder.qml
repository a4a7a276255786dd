import QtQuick
import Brinka.Core

// Shows `desktop` when the width it is given is 900 or more, else `mobile`.
// Nothing is built before it has a width: a layout made at width 0 would be
// the phone's, thrown away as soon as the window has its size.
Item {
    id: root

    property Component mobile: null
    property Component desktop: null
    readonly property bool showsDesktop: UiKit.showsDesktopLayout(root.width)
    readonly property Item item: slot.item

    ComponentSlot {
        id: slot
        anchors.fill: parent
        fillsWidth: true
        fillsHeight: true
        active: root.width > 0
        sourceComponent: root.showsDesktop ? root.desktop : root.mobile
    }
}
