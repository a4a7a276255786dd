import QtQuick

// Shows its component while `shown`, growing and fading in over 200 ms and
// out the same way; the component is created when shown and dropped once
// hidden, so whatever it held is discarded.
Item {
    id: root

    property bool shown: false
    property alias sourceComponent: loader.sourceComponent
    readonly property alias item: loader.item
    property real progress: shown ? 1 : 0

    Behavior on progress {
        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
    }

    implicitHeight: loader.item ? (loader.item as Item).implicitHeight * progress : 0
    opacity: progress
    visible: progress > 0
    clip: progress < 1

    Loader {
        id: loader
        width: root.width
        active: root.shown || root.progress > 0
    }
}
