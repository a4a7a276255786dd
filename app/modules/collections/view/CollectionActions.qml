pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Collections

// The actions of one collection: add a sub-collection, edit, pin or unpin,
// check its links again, delete (after confirmation). Opens below its trigger.
Item {
    id: root

    // A CollectionValue.
    property var collection: null
    property int depth: 0
    // Replaces the three-dots icon when given.
    property Component trigger: null
    readonly property bool hasId: root.collection !== null && root.collection.valid
                                  && root.collection.collectionId !== -1
    readonly property real iconSize: root.depth === 0 ? 19 : 16
    readonly property alias menu: menu

    // "Add a sub-collection" was chosen: the owner expands the row and opens
    // its sub-collection field.
    signal addChildRequested()

    function open() {
        menu.popup(root, 0, root.height)
    }
    function runAction(value) {
        switch (value) {
        case "add_child":
            root.addChildRequested()
            break
        case "edit":
            root.edit()
            break
        case "pin":
            if (root.hasId)
                Collections.editCollection(root.collection.collectionId, undefined, undefined,
                                           !root.collection.pinned)
            break
        case "check_links":
            if (root.hasId) {
                Collections.checkLinks(root.collection.collectionId)
                // The check runs in the background; its marks land on the cards.
                Dialogs.showCustomToast(Tr.t("checking_links", [root.collection.displayName]),
                                        ToastType.Success)
            }
            break
        case "delete":
            root.confirmDelete()
            break
        }
    }
    function edit() {
        const id = root.hasId ? root.collection.collectionId : -1
        const dialog = Qt.createComponent(Qt.resolvedUrl("EditCollectionDialog.qml"))
        Dialogs.showCustomDialog(dialog, { collection: root.collection },
                                 { blurBarrier: true, borderRadius: 8 }).then(function(result) {
            if (result && id !== -1)
                Collections.editCollection(id, result.name, result.icon)
        })
    }
    function confirmDelete() {
        const id = root.hasId ? root.collection.collectionId : -1
        // Says what goes and what stays: the sub-collections go, the links
        // stay in the library, unsorted.
        const title = root.hasId ? Tr.t("delete_collection_title", [root.collection.displayName]) : ""
        Dialogs.showDeleteConfirmation(title, Tr.t("delete_collection_message"))
            .then(function(confirmed) {
                if (confirmed === true && id !== -1)
                    Collections.deleteCollection(id)
            })
    }

    implicitWidth: root.trigger !== null ? triggerSlot.implicitWidth : dots.implicitWidth
    implicitHeight: root.trigger !== null ? triggerSlot.implicitHeight : dots.implicitHeight

    ComponentSlot {
        id: triggerSlot
        anchors.centerIn: parent
        active: root.trigger !== null
        sourceComponent: root.trigger
    }
    Item {
        id: dots
        anchors.centerIn: parent
        visible: root.trigger === null
        implicitWidth: 24
        implicitHeight: 24
        SvgIcon {
            anchors.centerIn: parent
            size: 18
            opacity: 0.6
            path: "assets/icons/more.svg"
            color: AppColors.strongText
        }
    }
    MouseArea {
        id: mouse
        objectName: "collectionActionsTrigger"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
        ToolTip.visible: mouse.containsMouse && !menu.visible
        ToolTip.delay: 600
        ToolTip.text: Tr.t("options")
    }

    component ActionEntry: MenuItem {
        id: entry
        property string value
        property string labelKey
        property string iconPath
        readonly property bool danger: value === "delete"
        objectName: "action_" + value
        implicitHeight: 48
        leftPadding: 12
        rightPadding: 12
        background: Rectangle {
            radius: 6
            color: entry.highlighted ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08) : "transparent"
        }
        contentItem: IconAction {
            iconPath: entry.iconPath
            size: root.iconSize
            color: entry.danger ? AppColors.error : AppColors.strongText
            label: Tr.t(entry.labelKey)
        }
        onTriggered: root.runAction(entry.value)
    }

    Menu {
        id: menu
        objectName: "collectionActionsMenu"
        padding: 6
        background: Rectangle {
            implicitWidth: 210
            radius: 10
            color: AppColors.surface
            border.color: AppColors.faintBorder
        }
        ActionEntry { value: "add_child"; labelKey: "nested_collection"; iconPath: "assets/icons/add_file_outlined.svg" }
        ActionEntry { value: "edit"; labelKey: "edit_collection"; iconPath: "assets/icons/edit.svg" }
        ActionEntry {
            value: "pin"
            labelKey: root.collection && root.collection.pinned ? "unpin_collection" : "pin_collection"
            iconPath: "assets/icons/pin.svg"
        }
        ActionEntry { value: "check_links"; labelKey: "check_links"; iconPath: "assets/icons/refresh-cw.svg" }
        ActionEntry { value: "delete"; labelKey: "delete_collection"; iconPath: "assets/icons/delete.svg" }
    }
}
