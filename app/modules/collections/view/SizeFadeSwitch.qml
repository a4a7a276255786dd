import QtQuick
import Brinka.Core

// Shows its component while `shown`, growing and fading in over 200 ms and
// out the same way; the component is created when shown and dropped once
// hidden, so whatever it held is discarded.
Item {
    id: root

    property bool shown: false
    property alias sourceComponent: slot.sourceComponent
    readonly property alias item: slot.item
    property real progress: shown ? 1 : 0

    Behavior on progress {
        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
    }

    implicitHeight: slot.item ? slot.item.implicitHeight * progress : 0
    opacity: progress
    visible: progress > 0
    clip: progress < 1

    ComponentSlot {
        id: slot
        width: root.width
        fillsWidth: true
        active: root.shown || root.progress > 0
    }
}
