import QtQuick
import Brinka.Core
import Brinka.App

// The profile menu of the desktop header and the mobile app bar.
Item {
    id: root
    implicitWidth: 36
    implicitHeight: 36
}
