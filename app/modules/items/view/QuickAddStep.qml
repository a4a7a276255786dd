import QtQuick

// One step of quick add: fades in over 280 ms while sliding up from 6% of
// its height, and out the same way.
Item {
    id: root

    property bool shown: false
    default property alias content: box.data

    x: 24
    y: 24
    width: parent.width - 48
    height: box.childrenRect.height
    visible: opacity > 0
    opacity: shown ? 1 : 0
    enabled: shown

    Behavior on opacity { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }

    Item {
        id: box
        width: parent.width
        height: parent.height
        transform: Translate {
            y: root.shown ? 0 : root.height * 0.06
            Behavior on y { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }
        }
    }
}
