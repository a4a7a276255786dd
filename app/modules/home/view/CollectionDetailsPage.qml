pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.Home

// "/collection_details/:id": one collection full-page with its sub-collections
// and its items. It narrows the items list to the collection while shown and
// gives the list back when it goes.
Item {
    id: root

    property var route: ({ id: -1 })
    readonly property real collectionId: Number(root.route.id)
    readonly property var shown: Collections.collectionOfInterest
    readonly property bool hasCollection: root.shown.valid && root.shown.collectionId === root.collectionId
    // 0 = grid, 1 = list.
    property int layoutIndex: 0
    property bool addFieldOpen: false
    // Neither this device nor the backend knows the collection.
    property bool missing: false

    function load() {
        Collections.getCollectionById(root.collectionId)
    }
    function leave() {
        if (AppRouter.canPop())
            AppRouter.pop()
        else
            AppRouter.go("/home")
    }
    function isCurrentPage() {
        return AppRouter.location === AppRouter.collectionDetailsRoute(root.collectionId)
    }

    Component.onCompleted: root.load()

    LibraryShortcuts { visible: root.hasCollection }
    Component.onDestruction: {
        const current = Collections.collectionOfInterest
        if (current.valid && current.collectionId === root.collectionId)
            Collections.setCollectionOfInterest(null)
        Items.leaveCollection(root.collectionId)
    }

    Connections {
        target: Collections
        function onCollectionByIdMissing(id) {
            if (id === root.collectionId)
                root.missing = true
        }
        function onCollectionByIdLoaded(id) {
            if (id === root.collectionId)
                root.missing = false
            if (id === root.collectionId && root.hasCollection)
                Items.openCollection(root.collectionId)
        }
        function onNewSubCollectionChanged() {
            if (Collections.newSubCollection.parentId === root.collectionId)
                root.load()
        }
        function onEditedCollectionChanged() {
            const edited = Collections.editedCollection
            if (edited.collectionId === root.collectionId || edited.parentId === root.collectionId)
                root.load()
        }
        function onDeletedCollectionIdChanged() {
            if (Collections.deletedCollectionId !== root.collectionId) {
                root.load()
                return
            }
            if (root.isCurrentPage())
                root.leave()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    // App bar.
    RowLayout {
        id: appBar
        x: 16
        y: 12
        width: root.width - 32
        height: 44
        spacing: 10

        CircleButton {
            objectName: "detailsBackButton"
            tooltip: Tr.t("back")
            onTapped: root.leave()
        }
        Item { Layout.fillWidth: true }
        NewItemButton {
            objectName: "detailsNewItemButton"
            visible: root.hasCollection
            label: Tr.t("new_item_title")
            onTapped: ItemDialogs.showManualAddItemDialog()
        }
        CircleButton {
            objectName: "detailsQuickAddButton"
            visible: root.hasCollection
            iconPath: "assets/icons/plus.svg"
            tooltip: Tr.t("quick_add")
            shortcut: "Ctrl+Shift+S"
            onTapped: ItemDialogs.showQuickAddItemDialog(root.shown)
        }
        CollectionActions {
            objectName: "detailsActions"
            visible: root.hasCollection
            collection: root.shown
            depth: 0
            onAddChildRequested: root.addFieldOpen = true
            trigger: Component {
                CircleButton {
                    iconPath: "assets/icons/more.svg"
                    tooltip: Tr.t("more_actions")
                }
            }
        }
    }

    Spinner {
        objectName: "detailsLoading"
        anchors.centerIn: parent
        width: 32
        height: 32
        visible: !root.hasCollection && !root.missing
        color: AppColors.primary
    }

    Column {
        objectName: "detailsMissing"
        visible: root.missing && !root.hasCollection
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("collection_not_found")
            textStyle: AppTextStyles.title
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("collection_not_found_subtitle")
            color: AppColors.muted
            textStyle: AppTextStyles.body
        }
        MainButton {
            objectName: "detailsMissingBack"
            anchors.horizontalCenter: parent.horizontalCenter
            actionText: Tr.t("back_to_library")
            onClicked: root.leave()
        }
    }

    ColumnLayout {
        id: body
        visible: root.hasCollection
        anchors.top: appBar.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 14

        // Header: emoji or folder, the name and the number of items.
        Row {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.fillWidth: true
            spacing: 14
            Rectangle {
                width: 56
                height: 56
                radius: 14
                color: AppColors.surface
                border.color: AppColors.faintBorder
                CollectionLeadingIcon {
                    anchors.centerIn: parent
                    depth: 0
                    emoji: root.hasCollection ? root.shown.icon : ""
                    color: AppColors.primary
                    scale: 1.4
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    text: Tr.t("collection")
                    font.italic: true
                    color: AppColors.muted
                    textStyle: AppTextStyles.label
                }
                AppText {
                    objectName: "detailsName"
                    text: root.hasCollection && root.shown.name !== "" ? root.shown.name : Tr.t("collection_details")
                    textStyle: AppTextStyles.headlineSmall
                    wrapMode: Text.NoWrap
                }
                AppText {
                    objectName: "detailsItemCount"
                    text: (Items && Items.items ? Items.items.total : 0) + "  " + Tr.t("items")
                    color: AppColors.muted
                    textStyle: AppTextStyles.body
                }
            }
        }

        // Sub-collection chips and the layout switch.
        RowLayout {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.fillWidth: true
            spacing: 12
            Flow {
                objectName: "subCollectionChips"
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: Collections.collectionOfInterestChildren
                    Rectangle {
                        id: chip
                        required property var collection
                        required property string name
                        objectName: "subCollectionChip"
                        width: chipText.implicitWidth + 24
                        height: 30
                        radius: 15
                        color: chipMouse.containsMouse ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12) : AppColors.surface
                        border.color: AppColors.faintBorder
                        AppText {
                            id: chipText
                            anchors.centerIn: parent
                            text: chip.name !== "" ? chip.name : Tr.t("name")
                            textStyle: AppTextStyles.label
                            wrapMode: Text.NoWrap
                        }
                        MouseArea {
                            id: chipMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: AppRouter.replace(AppRouter.collectionDetailsRoute(chip.collection.collectionId))
                        }
                    }
                }
            }
            ItemsLayoutTabs {
                objectName: "detailsLayoutSwitch"
                Layout.alignment: Qt.AlignTop
                currentIndex: root.layoutIndex
                onCurrentIndexChanged: root.layoutIndex = currentIndex
            }
        }

        SizeFadeSwitch {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            shown: root.addFieldOpen && root.hasCollection
            sourceComponent: AddCollectionInputField {
                objectName: "detailsSubCollectionField"
                parentCollection: root.shown
                onClosed: root.addFieldOpen = false
                onAdded: root.addFieldOpen = false
            }
        }

        ItemsListView {
            id: itemsList
            Layout.fillWidth: true
            Layout.fillHeight: true
            layoutIndex: root.layoutIndex
            padding: 16
            showAddButton: true
            onAddItem: ItemDialogs.showQuickAddItemDialog(root.shown)
        }
    }
}
