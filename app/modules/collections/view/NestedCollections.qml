pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Brinka.Core
import Brinka.Collections

// The collection tree of the sidebar and the collections page: a header, the
// root add field, the reorderable root rows with their sub-collections, or
// the invitation to create the first collection.
Item {
    id: root

    // Shared with the category tabs: the selected tab, the add field, the
    // expanded root row.
    property NestedCollectionsController controller: null
    // The mobile layout uses the mobile rows and opens a collection's page; the
    // desktop layout selects the collection for the items list.
    property bool mobileLayout: Window.window ? !UiKit.showsDesktopLayout(Window.window.width) : false
    readonly property bool loaded: Collections.getCollectionsStatus === UiStatus.Success
    readonly property bool addFieldShown: root.controller !== null && root.controller.showAddField
    readonly property color headerColor: root.mobileLayout ? AppColors.strongText : AppColors.onHighlight
    readonly property alias rows: rowsList

    function openAddField() {
        if (root.controller)
            root.controller.showAddField = true
    }
    function select(collection) {
        if (!collection || !collection.valid)
            return
        if (root.mobileLayout) {
            AppRouter.push(AppRouter.collectionDetailsRoute(collection.collectionId))
            return
        }
        if (root.controller)
            root.controller.selectedTabIndex = -1
        Collections.openCollection(collection)
    }

    implicitHeight: top.height + (root.mobileLayout ? card.height : 0)
    Component.onCompleted: Collections.getCollections()

    Column {
        id: top
        width: root.width
        spacing: 8

        // Mobile header: the title, the number of collections and "New".
        Item {
            width: parent.width
            height: mobileTitles.implicitHeight
            visible: root.mobileLayout
            Column {
                id: mobileTitles
                anchors.left: parent.left
                anchors.right: mobileNew.left
                AppText {
                    width: parent.width
                    text: Tr.t("organize")
                    color: AppColors.muted
                    textStyle: AppTextStyles.label
                }
                AppText {
                    width: parent.width
                    text: Tr.t("my_collections")
                    textStyle: AppTextStyles.headlineSmall
                }
                AppText {
                    width: parent.width
                    objectName: "collectionsCount"
                    text: Collections.rootCollections.count + "  " + Tr.t("collections")
                    color: AppColors.muted
                    textStyle: AppTextStyles.body
                }
            }
            NewFolderButton {
                id: mobileNew
                objectName: "newCollectionButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: Tr.t("New")
                color: AppColors.isDark ? AppColors.amberAccent : AppColors.primary
                enabled: !root.addFieldShown
                onTapped: root.openAddField()
            }
        }
        // Desktop header.
        Item {
            width: parent.width
            height: 34
            visible: !root.mobileLayout
            AppText {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("my_collections")
                color: root.headerColor
                textStyle: AppTextStyles.labelStrong
                opacity: 0.8
            }
            NewFolderButton {
                objectName: "newCollectionButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                color: root.headerColor
                enabled: !root.addFieldShown
                onTapped: root.openAddField()
            }
        }
        SizeFadeSwitch {
            width: parent.width
            height: implicitHeight
            shown: root.addFieldShown
            sourceComponent: AddCollectionInputField {
                objectName: "rootCollectionField"
                controller: root.controller
            }
        }
    }

    Rectangle {
        id: card
        anchors.top: top.bottom
        anchors.topMargin: 8
        width: root.width
        height: root.mobileLayout ? body.implicitHeight + 16 : root.height - y
        radius: root.mobileLayout ? 16 : 0
        color: root.mobileLayout ? AppColors.surface : "transparent"
        border.width: root.mobileLayout ? 1 : 0
        border.color: AppColors.faintBorder

        Flickable {
            anchors.fill: parent
            anchors.margins: root.mobileLayout ? 8 : 0
            contentHeight: body.implicitHeight
            clip: !root.mobileLayout
            interactive: !root.mobileLayout && contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: body
                width: parent.width
                spacing: 8

                CollectionRowsList {
                    id: rowsList
                    objectName: "rootRows"
                    width: parent.width
                    visible: root.loaded && count > 0
                    model: Collections.rootCollections
                    depth: 0
                    reorderable: true
                    absorbInput: root.controller !== null && root.controller.isReordering
                    expansionController: root.controller
                    onCollectionTapped: (collection) => root.select(collection)
                    mobileStyle: root.mobileLayout
                    onMoveRequested: (oldIndex, newIndex) => {
                        if (root.controller)
                            root.controller.reorderRoot(oldIndex, newIndex)
                    }
                }
                DashedNewFolderButton {
                    objectName: "dashedNewFolderButton"
                    width: parent.width
                    color: root.mobileLayout ? AppColors.muted : Qt.rgba(AppColors.onHighlight.r, AppColors.onHighlight.g, AppColors.onHighlight.b, 0.7)
                    hoverColor: root.mobileLayout ? AppColors.primary : "white"
                    visible: rowsList.visible
                    onTapped: root.openAddField()
                }
                ComponentSlot {
                    width: parent.width
                    fillsWidth: true
                    active: root.loaded && Collections.rootCollections.count === 0 && !root.addFieldShown
                    visible: active
                    sourceComponent: CollectionsEmptyState {
                        textColor: root.mobileLayout ? AppColors.muted : root.headerColor
                        onCreateRequested: root.openAddField()
                    }
                }
            }
        }
    }
}
