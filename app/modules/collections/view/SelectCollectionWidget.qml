import QtQuick
import Brinka.Core

// The collection chooser: shows `selected` and reports a new choice made in
// the collection picker. Once a collection is chosen there is no way back
// to none.
Item {
    id: root

    // A CollectionValue, or null for none.
    property var selected: null
    // The chooser's own copy: `selected` when it changes, else the last choice.
    property var current: root.selected
    readonly property bool hasCurrent: root.current !== null && root.current !== undefined && root.current.valid
    readonly property var mark: UiKit.collectionMark(root.hasCurrent, root.hasCurrent ? root.current.icon : "")

    signal chosen(var collection)

    function openPicker() {
        const picker = Qt.createComponent(Qt.resolvedUrl("NestedCollectionsDialog.qml"))
        return Dialogs.showCustomDialog(picker, {}, { borderRadius: 16 }).then(function(collection) {
            if (collection && collection.valid) {
                root.current = collection
                root.chosen(collection)
            }
        })
    }

    onSelectedChanged: root.current = root.selected

    implicitWidth: 280
    implicitHeight: 48

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: AppColors.background
        border.width: mouse.containsMouse ? 1.2 : 0.9
        border.color: mouse.containsMouse ? AppColors.primary : AppColors.faintBorder
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: arrow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            textFormat: Text.PlainText
            objectName: "selectedCollectionIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.mark.emoji !== ""
            text: root.mark.emoji
            font.pixelSize: 18
            font.family: "Noto Color Emoji"
        }
        SvgIcon {
            objectName: "selectedCollectionMark"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.mark.icon !== ""
            size: 18
            path: root.mark.icon
            color: AppColors.softIcon
        }
        AppText {
            objectName: "selectedCollectionName"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40
            text: root.hasCurrent ? root.current.displayName : Tr.t("unsorted")
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
    }
    SvgIcon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        size: 18
        path: "assets/icons/chevron-down.svg"
        color: AppColors.muted
    }
    MouseArea {
        id: mouse
        objectName: "selectCollectionArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.openPicker()
    }
}
