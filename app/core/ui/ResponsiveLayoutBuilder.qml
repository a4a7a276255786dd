import QtQuick
import Brinka.Core

// Shows `desktop` when the width it is given is 900 or more, else `mobile`.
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
        sourceComponent: root.showsDesktop ? root.desktop : root.mobile
    }
}
