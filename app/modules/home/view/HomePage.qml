pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Items
import Brinka.Home

// "/home": starts the library and shows it in the desktop layout from 900
// wide, in the mobile layout below.
Item {
    id: root

    property var route
    // The grid/list choice of the desktop layout: 0 = grid, 1 = list.
    property int layoutIndex: 0
    readonly property alias logic: logic
    readonly property alias layouts: layouts
    // Under another page (a deep link opened over it) the library waits:
    // its start filter would replace the one of the page on top.
    readonly property bool active: root.StackView.view ? root.StackView.status === StackView.Active
                                                       : true

    HomeLogic { id: logic }
    LibraryShortcuts {}

    // The library starts as the logic is made when the page is on top (its
    // first page is read while the rest of the window is made); under
    // another page (a deep link opened over it) it waits until the page is
    // on top and drawn: its start filter would replace the one of the page
    // on top.
    Component.onCompleted: logic.start()
    Connections {
        target: root.Window.window
        enabled: !logic.libraryStarted && root.active
        function onFrameSwapped() { logic.startLibrary() }
    }
    Timer {
        interval: 100
        running: !logic.libraryStarted && root.active
        onTriggered: logic.startLibrary()
    }

    ResponsiveLayoutBuilder {
        id: layouts
        objectName: "homeLayouts"
        anchors.fill: parent
        desktop: Component {
            DesktopHome {
                layoutIndex: root.layoutIndex
                onLayoutIndexChanged: root.layoutIndex = layoutIndex
            }
        }
        mobile: Component { MobileHomeNavBar {} }
    }
}
