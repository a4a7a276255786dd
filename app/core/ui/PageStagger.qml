import QtQuick

// The entrance of a page's parts: one 2-second run that starts on the next
// turn of the event loop; each StaggerItem below takes the next number and
// animates over its own share of the run.
Item {
    id: root

    property int itemDelay: 120
    property real progress: 0
    property int registered: 0
    readonly property bool isPageStagger: true

    function register() {
        return registered++
    }

    NumberAnimation {
        id: run
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 2000
    }
    // Qt 6.4's type information declares Qt.callLater a property, not a method.
    Component.onCompleted: Qt.callLater(function() { // qmllint disable type
        if (root.visible)
            run.start()
        else
            root.progress = 1
    })
}
