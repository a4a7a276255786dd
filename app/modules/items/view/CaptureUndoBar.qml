import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Items

// A link from the browser saved at once: says so for a few seconds and
// offers to take it back.
Rectangle {
    id: root

    objectName: "captureUndoBar"
    property string itemId: ""

    function show(id) {
        root.itemId = id
        hideTimer.restart()
    }

    visible: root.itemId !== ""
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24 + UiKit.toastBottomInset(parent ? parent.width : 0)
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    height: row.implicitHeight + 20
    radius: 14
    color: AppColors.isDark ? "#2b2930" : "#f3edf7"
    border.color: AppColors.isDark ? "#49454f" : "#cac4d0"
    z: 1000

    LayoutMirroring.enabled: LanguageManager.isAr
    LayoutMirroring.childrenInherit: true

    Timer {
        id: hideTimer
        interval: 6000
        onTriggered: root.itemId = ""
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 14
        spacing: 12
        AppText {
            width: row.width - undo.width - row.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t(Items.savedMessageKey())
            color: AppColors.strongText
            wrapMode: Text.Wrap
        }
        Button {
            id: undo
            objectName: "captureUndo"
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("undo")
            flat: true
            onClicked: {
                LinkCapture.undo(root.itemId)
                root.itemId = ""
            }
        }
    }
}
