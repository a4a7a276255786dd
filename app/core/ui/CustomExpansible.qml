import QtQuick
import Brinka.Core

// A header that toggles a body below it; the body's height grows with the
// 300 ms ease-in-out animation. `header` and `body` receive `animation`
// (0 collapsed, 1 expanded) as a property.
Column {
    id: root

    property CustomExpansibleController controller: null
    property Component header: null
    property Component body: null
    property bool expanded: false
    property real animation: expanded ? 1 : 0

    signal expansionChanged(bool isExpanded)

    function toggle() {
        expanded = !expanded
        if (controller)
            controller.isExpanded = expanded
        expansionChanged(expanded)
    }

    Behavior on animation {
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }

    Component.onCompleted: {
        if (controller)
            controller.isExpanded = root.expanded
    }
    Connections {
        target: root.controller
        function onToggleRequested() {
            root.toggle()
        }
    }

    Loader {
        id: headerLoader
        width: root.width
        sourceComponent: root.header
        onLoaded: if (item.hasOwnProperty("animation")) item.animation = Qt.binding(() => root.animation)
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.toggle()
        }
    }
    Item {
        width: root.width
        height: bodyLoader.implicitHeight * root.animation
        clip: true
        visible: root.animation > 0
        Loader {
            id: bodyLoader
            width: parent.width
            sourceComponent: root.body
            active: root.animation > 0 || root.expanded
            onLoaded: if (item.hasOwnProperty("animation")) item.animation = Qt.binding(() => root.animation)
        }
    }
}
