import QtQuick
import Brinka.Core

// No collections yet: an invitation to create the first, coming in with a
// short fade and slide.
Column {
    id: root

    property color textColor: AppColors.muted

    signal createRequested()

    spacing: 10
    topPadding: 16
    bottomPadding: 16
    opacity: 0

    Component.onCompleted: enter.start()

    ParallelAnimation {
        id: enter
        NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: 200 }
        NumberAnimation { target: slide; property: "y"; from: root.implicitHeight; to: 0; duration: 200; easing.type: Easing.OutCubic }
    }
    transform: Translate { id: slide }

    SvgIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        size: 48
        path: "assets/icons/empty.svg"
        color: root.textColor
    }
    AppText {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: Tr.t("no_collections_yet")
        color: root.textColor
    }
    Rectangle {
        objectName: "emptyCreateButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: createRow.implicitWidth + 28
        height: 38
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: root.textColor
        Row {
            id: createRow
            anchors.centerIn: parent
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                path: "assets/icons/plus.svg"
                color: root.textColor
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("create_collection")
                color: root.textColor
                wrapMode: Text.NoWrap
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.createRequested()
        }
    }
}
