pragma ComponentBehavior: Bound

import QtQuick
import Qt5Compat.GraphicalEffects

// A frosted box: `color` over a blur of what lies behind it (`blurSource`,
// when given and the renderer has shaders), clipped to the corner radius.
Item {
    id: root

    property real padding: 0
    property real margin: 0
    property color color: Qt.rgba(1, 1, 1, 0.1)
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real borderRadius: 0
    property real blur: 10
    property Item blurSource: null
    default property alias content: inner.data
    readonly property bool canBlur: blurSource !== null && GraphicsInfo.api !== GraphicsInfo.Software

    implicitWidth: inner.childrenRect.width + 2 * (padding + margin)
    implicitHeight: inner.childrenRect.height + 2 * (padding + margin)

    Item {
        id: box
        anchors.fill: parent
        anchors.margins: root.margin

        // The blur and its mask only where they draw: without a source (or
        // shaders) the box is the colour alone.
        ComponentSlot {
            anchors.fill: parent
            fillsWidth: true
            fillsHeight: true
            active: root.canBlur
            sourceComponent: Item {
                ShaderEffectSource {
                    id: behind
                    anchors.fill: parent
                    visible: false
                    sourceItem: root.blurSource
                    sourceRect: root.mapToItem(root.blurSource, root.margin, root.margin, box.width, box.height)
                }
                FastBlur {
                    id: blurred
                    anchors.fill: parent
                    visible: false
                    source: behind
                    radius: root.blur * 2
                }
                Rectangle {
                    id: mask
                    anchors.fill: parent
                    radius: root.borderRadius
                    visible: false
                }
                OpacityMask {
                    anchors.fill: parent
                    source: blurred
                    maskSource: mask
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: root.borderRadius
            color: root.color
            border.color: root.borderColor
            border.width: root.borderWidth
        }
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: root.padding
        }
    }
}
