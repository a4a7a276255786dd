import QtQuick
import Brinka.Core

// The pin badge of pinned items and collections: a white pin on a frosted,
// translucent box.
BlurryContainer {
    id: root

    padding: 6
    borderRadius: 8
    color: Qt.rgba(0, 0, 0, 0.28)
    borderColor: Qt.rgba(1, 1, 1, 0.25)
    borderWidth: 1

    SvgIcon {
        objectName: "pinBadgeIcon"
        size: 16
        path: "assets/icons/pin.svg"
        color: "white"
    }
}
