import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brinka.Core
import Brinka.Items

// Everything about one item, in a panel that slides in from the end edge:
// the right, or the left in Arabic, as the whole layout mirrors.
// It follows the items list: it shows the list's current version of the item
// and closes itself when the item leaves the list.
FocusScope {
    id: root

    property string itemId: ""
    // The item as it was when the sheet was opened (roles by name).
    property var openedWith: ({})
    property var shown: root.openedWith
    property bool wasInList: false
    property bool closing: false
    readonly property bool wide: root.width > 600
    readonly property real panelWidth: root.wide ? 460 : root.width
    readonly property bool fromLeft: LanguageManager.isAr
    // Where the panel rests and where it is out of sight.
    readonly property real shownX: root.fromLeft ? 0 : root.width - root.panelWidth
    readonly property real hiddenX: root.fromLeft ? -root.panelWidth : root.width
    readonly property bool titleRtl: !!(root.shown && root.shown.titleIsRtl)
    readonly property string bodyFont: root.titleRtl ? "IBMPlexSansArabic" : "FrauncesRegular"

    signal closed()

    function follow() {
        if (!Items || Items.itemsStatus !== UiStatus.Success) {
            root.shown = root.openedWith
            return
        }
        // An item without an id is never the one shown.
        const inList = root.itemId !== "" && Items.items.indexOfId(root.itemId) >= 0
        root.shown = inList ? Items.items.get(root.itemId) : root.openedWith
        if (root.wasInList && !inList)
            root.close()
        root.wasInList = inList
    }
    function close() {
        if (root.closing)
            return
        root.closing = true
        slideOut.start()
    }
    function confirmDelete() {
        const id = root.shown.id
        Dialogs.showAlertDialog(DialogType.Delete).then(function(confirmed) {
            if (confirmed === true)
                Items.deleteItem(id)
            else if (!root.closing)
                root.forceActiveFocus() // the keys come back to the sheet
        })
    }

    anchors.fill: parent
    z: 50
    focus: true
    // The panel's side is chosen by fromLeft; its content mirrors itself.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: root.close()
    Keys.onDeletePressed: root.confirmDelete()
    // R opens the reader over the sheet, as on a card.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_R && event.modifiers === Qt.NoModifier && root.shown && root.shown.id) {
            ItemDialogs.showReader(root.shown.id, root.shown)
            event.accepted = true
        }
    }
    Keys.onBackPressed: (event) => { event.accepted = true; root.close() }
    Component.onCompleted: {
        root.follow()
        root.forceActiveFocus()
        slideIn.start()
    }

    Connections {
        target: Items
        function onItemsRequestStatusChanged() { root.follow() }
    }

    Rectangle {
        id: barrier
        objectName: "sideSheetBarrier"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.4)
        opacity: 0
        Accessible.name: Tr.t("dismiss_side_sheet")
        MouseArea {
            anchors.fill: parent
            onClicked: root.close()
        }
    }

    Item {
        id: panel
        objectName: "sideSheetPanel"
        width: root.panelWidth
        height: root.height
        x: root.hiddenX
        // Swallows presses so they do not reach the barrier.
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.fill: parent
            radius: root.wide ? 16 : 0
            color: AppColors.surface
        }
        // Square corners at the window's edge: only the inner ones are rounded.
        Rectangle {
            x: root.fromLeft ? 0 : parent.width / 2
            width: parent.width / 2
            height: parent.height
            color: AppColors.surface
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            LayoutMirroring.enabled: LanguageManager.isAr
            LayoutMirroring.childrenInherit: true

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 4
                IconButton {
                    objectName: "sideSheetBack"
                    iconPath: "assets/icons/chevron-left.svg"
                    mirrorIcon: true
                    tooltip: Tr.t("dismiss_side_sheet")
                    shortcut: "Esc"
                    onTapped: root.close()
                }
                AppText {
                    Layout.fillWidth: true
                    text: Tr.t("details")
                    textStyle: AppTextStyles.title
                }
                IconButton {
                    objectName: "sideSheetPin"
                    iconPath: root.shown.isPinned ? "assets/icons/pin-filled.svg" : "assets/icons/pin.svg"
                    color: root.shown.isPinned ? AppColors.primary : AppColors.softIcon
                    tooltip: root.shown.isPinned ? Tr.t("unpin_item") : Tr.t("pin_item")
                    onTapped: Items.togglePinItem(root.shown.id)
                }
                IconButton {
                    objectName: "sideSheetEdit"
                    iconPath: "assets/icons/edit.svg"
                    tooltip: Tr.t("edit_item_tooltip")
                    onTapped: ItemDialogs.showManualAddItemDialog(root.shown.id)
                }
                IconButton {
                    objectName: "sideSheetDelete"
                    iconPath: "assets/icons/delete.svg"
                    color: AppColors.danger
                    tooltip: Tr.t("delete_item_tooltip")
                    shortcut: "Del"
                    onTapped: root.confirmDelete()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppColors.faintBorder
            }
            Flickable {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentHeight: details.implicitHeight + 40
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                SideSheetBody {
                    id: details
                    x: 20
                    y: 20
                    width: body.width - 40
                    item: root.shown
                    bodyFont: root.bodyFont
                }
            }
        }
    }

    ParallelAnimation {
        id: slideIn
        NumberAnimation { target: panel; property: "x"; from: root.hiddenX; to: root.shownX; duration: 250; easing.type: Easing.InOutQuad }
        NumberAnimation { target: barrier; property: "opacity"; from: 0; to: 1; duration: 250 }
    }
    SequentialAnimation {
        id: slideOut
        ParallelAnimation {
            NumberAnimation { target: panel; property: "x"; to: root.hiddenX; duration: 250; easing.type: Easing.InOutQuad }
            NumberAnimation { target: barrier; property: "opacity"; to: 0; duration: 250 }
        }
        ScriptAction {
            script: {
                root.closed()
                root.destroy()
            }
        }
    }
    onShownXChanged: {
        if (!slideIn.running && !root.closing)
            panel.x = root.shownX
    }
}
