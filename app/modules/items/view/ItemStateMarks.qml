import QtQuick
import Brinka.Core

// The small marks of a card's sync state: a clock while a change of the
// item waits to be sent, a warning while it has a conflict note.
Row {
    id: root

    property var item
    readonly property bool waiting: !!(root.item && root.item.waiting)
    readonly property bool conflicted: !!(root.item && root.item.conflicted)

    spacing: 4
    visible: root.waiting || root.conflicted

    BlurryContainer {
        id: waitingMark
        objectName: "waitingMark"
        visible: root.waiting
        padding: 5
        borderRadius: 8
        color: Qt.rgba(0, 0, 0, 0.28)
        borderColor: Qt.rgba(1, 1, 1, 0.25)
        borderWidth: 1
        Accessible.role: Accessible.Indicator
        Accessible.name: Tr.t("saved_offline")

        SvgIcon {
            size: 14
            path: "assets/icons/clock.svg"
            color: "white"
        }
    }
    Rectangle {
        id: conflictMark
        objectName: "conflictMark"
        visible: root.conflicted
        width: 24
        height: 24
        radius: 8
        color: AppColors.amberAccent
        Accessible.role: Accessible.Indicator
        Accessible.name: Tr.t("conflict_badge")

        SvgIcon {
            anchors.centerIn: parent
            size: 14
            path: "assets/icons/danger.svg"
            color: "white"
        }
    }
}
