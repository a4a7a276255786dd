import QtQuick
import QtQuick.Controls
import Brinka.Core

// The frame of the sign-in and registration pages: a scrollable, centred
// column of staggered parts; a press outside the fields drops the focus.
Item {
    id: root

    default property alias content: column.data
    readonly property string staggerStyle: LanguageManager.isAr ? "fadeSlideRight" : "fadeSlideLeft"

    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => { root.forceActiveFocus(); mouse.accepted = false }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + 64, height)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        PageStagger {
            itemDelay: 120
            width: flick.width
            height: flick.contentHeight

            Column {
                id: column
                width: Math.min(420, parent.width - 48)
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(32, (flick.height - implicitHeight) / 2)
                spacing: 18
            }
        }
    }
}
