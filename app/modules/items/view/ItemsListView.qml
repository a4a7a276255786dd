pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Items

// The items area of the library: the items state holder's list as a grid or a
// list, with selection, bulk actions and the loading, empty and error states.
Item {
    id: root

    // 0 = grid, 1 = list; the page's layout tabs decide.
    property int layoutIndex: 0
    property real padding: 16
    // Whether the empty state offers the add button (which emits addItem).
    property bool showAddButton: false
    readonly property alias selection: selection
    // Columns, ratios and what the cards show follow the window's width.
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property int columns: UiKit.gridItemsCount(windowWidth)
    readonly property real cellRatio: UiKit.gridChildAspectRatio(windowWidth)
    readonly property int status: Items ? Items.itemsStatus : UiStatus.Initial
    readonly property bool showsContent: status === UiStatus.Success && Items.items.count > 0
    readonly property Item currentView: root.layoutIndex === 0 ? grid : list
    // The card the keyboard is on in the view shown.
    readonly property var currentCard: root.layoutIndex === 0 ? grid.currentItem : list.currentItem
    // The details sheet this view opened, while it is open; it takes the
    // keys (Escape, Delete) meanwhile.
    property Item openSheet: null

    signal addItem()

    // Opens the details of an item over the whole window. `item` (its roles
    // by name) is what the sheet shows while the list has no such row; by
    // default the list's row.
    function showItemDetailsSideSheet(itemId, item) {
        if (!Dialogs.host) {
            console.warn("ItemsListView: no host to show the details over")
            return null
        }
        const opened = item !== undefined ? item : Items.items.get(itemId)
        const view = root.currentView
        const focusBack = view.activeFocus
        const sheet = sheetComponent.createObject(Dialogs.host, { itemId: itemId, openedWith: opened })
        root.openSheet = sheet
        sheet.closed.connect(function() {
            if (root.openSheet === sheet)
                root.openSheet = null
            if (focusBack)
                view.forceActiveFocus()
        })
        return sheet
    }
    function activate(model) {
        if (selection.selectMode)
            selection.toggle(model.id)
        else
            root.showItemDetailsSideSheet(model.id)
    }
    // The keys of the focused grid or list: Enter opens the current item's
    // details, Space toggles it in the selection.
    function handleViewKey(view, event) {
        const current = view.currentItem
        if (!current || !current.model)
            return
        if (event.key === Qt.Key_Space) {
            if (selection.selectMode)
                selection.toggle(current.model.id)
            else
                selection.select(current.model.id)
        } else
            root.showItemDetailsSideSheet(current.model.id)
        event.accepted = true
    }
    // Delete on a focused card with nothing selected: asks about that item.
    function confirmDeleteCurrent() {
        const current = root.currentCard
        if (!current || !current.model)
            return
        const id = current.model.id
        const view = root.currentView
        Dialogs.showAlertDialog(DialogType.Delete).then(function(confirmed) {
            // The keys come back to the grid or the list.
            view.forceActiveFocus()
            if (confirmed === true)
                Items.deleteItem(id)
        })
    }
    function confirmBulkDelete() {
        Dialogs.showAlertDialog(DialogType.Delete).then(function(confirmed) {
            if (confirmed === true)
                root.bulkDelete()
        })
    }
    function bulkDelete() {
        const ids = selection.ids
        selection.clear()
        Items.bulkDeleteItems(ids)
    }
    function bulkMove() {
        const ids = selection.ids
        Dialogs.showCustomDialog(ItemDialogs.component("BulkMoveCollectionDialog"),
                                 { count: ids.length, itemIds: ids },
                                 { barrierDismissible: false, blurBarrier: true, borderRadius: 16 })
            .then(function(moved) {
                if (moved === true)
                    selection.clear()
            })
    }

    // The list holds a window of the library: the next page is read while
    // the rows held still fill two screens past the one shown, so scrolling
    // does not meet the end. (The views' own request, when their last row is
    // made, comes too late and not every time.)
    // A view not laid out yet (no size, cells one pixel high) would seem
    // near its end at once and read a page nobody asked for.
    function readAhead(view: Flickable) {
        if (view.visible && Items && view.width > 1 && view.height > 1
                && view.contentHeight - view.contentY - view.height < 2 * view.height)
            Items.fetchMore()
    }

    ItemSelection {
        id: selection
        items: Items
    }

    // Window-wide while the library shows and no dialog or sheet is open
    // (open dialogs block them): Escape lets go of the selection, Delete
    // asks to delete it, or, with nothing selected, the focused card.
    Shortcut {
        sequence: "Esc"
        enabled: root.visible && selection.selectMode && !root.openSheet
        onActivated: selection.clear()
    }
    Shortcut {
        // Qt 6.4's qmllint cannot look up QtQuick's own StandardKey.
        sequence: StandardKey.Delete // qmllint disable unqualified
        enabled: root.visible && !root.openSheet
                 && (selection.count > 0 || (root.currentView.activeFocus && root.currentCard !== null))
        onActivated: selection.count > 0 ? root.confirmBulkDelete() : root.confirmDeleteCurrent()
    }
    // R on the focused card opens its reader.
    Shortcut {
        sequence: "R"
        enabled: root.visible && !root.openSheet && !selection.selectMode
                 && root.currentView.activeFocus && root.currentCard !== null
        onActivated: {
            const id = root.currentCard.model.id
            ItemDialogs.showReader(id, Items.items.get(id))
        }
    }
    Component { id: sheetComponent; ItemDetailsSideSheet {} }

    ItemsEmptyState {
        objectName: "itemsEmptyState"
        anchors.fill: parent
        // Not before the mirror was first read: a full library would flash
        // "Nothing saved yet" as the app opens.
        visible: (root.status === UiStatus.Initial && Items.listRead)
                 || (root.status === UiStatus.Success && Items.items.count === 0)
        showAddButton: root.showAddButton
        searchText: Items ? Items.searchQ : ""
        onAddItem: root.addItem()
        onClearSearch: Items.setSearchText("")
    }
    ItemsSkeleton {
        objectName: "itemsSkeleton"
        anchors.fill: parent
        padding: root.padding
        visible: root.status === UiStatus.Loading
    }
    ItemsErrorView {
        objectName: "itemsErrorView"
        anchors.fill: parent
        visible: root.status === UiStatus.Error
        message: Items ? Items.itemsErrorMessage : ""
        onRetry: Items.refresh()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.showsContent

        // How many items the search found, all of them, not only those read.
        AppText {
            objectName: "searchResultCount"
            visible: Items !== null && Items.searchQ !== ""
            Layout.fillWidth: true
            Layout.leftMargin: root.padding
            Layout.rightMargin: root.padding
            Layout.topMargin: 4
            text: visible ? Tr.plural("search_results", Items.items.total) : ""
            textStyle: AppTextStyles.labelStrong
            color: AppColors.softIcon
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        Item {
            id: barSlot
            readonly property bool open: selection.selectMode && selection.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: open ? bar.implicitHeight + 8 : 0
            clip: true
            opacity: open ? 1 : 0
            Behavior on Layout.preferredHeight { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
            Behavior on opacity { NumberAnimation { duration: 250 } }
            BulkActionsBar {
                id: bar
                objectName: "bulkActionsBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: root.padding
                anchors.rightMargin: root.padding
                selection: selection
                visible: barSlot.open
                onDeleteRequested: root.bulkDelete()
                onMoveRequested: root.bulkMove()
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.layoutIndex

            ItemsGrid {
                id: grid
                objectName: "itemsGrid"
                // No rows before the grid has its width: its cells would be a
                // pixel wide, every row would seem in view, and the view would
                // ask for the next pages at once.
                model: Items && width > 1 ? Items.items : null
                columns: root.columns
                cellRatio: root.cellRatio
                padding: root.padding
                showFooter: !UiKit.isMobile(root.windowWidth)
                selection: selection
                activeFocusOnTab: true
                Keys.onReturnPressed: (event) => root.handleViewKey(grid, event)
                Keys.onEnterPressed: (event) => root.handleViewKey(grid, event)
                Keys.onSpacePressed: (event) => root.handleViewKey(grid, event)
                onActivated: (item) => root.activate(item)
                onPressedAndHeld: (item) => selection.select(item.id)
                Connections {
                    target: grid.flickable
                    function onContentYChanged() { root.readAhead(grid.flickable) }
                    function onContentHeightChanged() { root.readAhead(grid.flickable) }
                }
            }
            ListView {
                id: list
                objectName: "itemsList"
                clip: true
                model: Items ? Items.items : null
                reuseItems: true
                spacing: 10
                leftMargin: root.padding
                rightMargin: root.padding
                topMargin: root.padding
                bottomMargin: root.padding
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                keyNavigationEnabled: true
                onContentYChanged: root.readAhead(list)
                onContentHeightChanged: root.readAhead(list)
                Keys.onReturnPressed: (event) => root.handleViewKey(list, event)
                Keys.onEnterPressed: (event) => root.handleViewKey(list, event)
                Keys.onSpacePressed: (event) => root.handleViewKey(list, event)
                // The keyboard starts at the first item, so the ring shows at once.
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                // As in the grid: the card takes the whole row.
                delegate: Item {
                    id: row
                    required property var model
                    required property int index
                    objectName: "listRow_" + row.model.id
                    width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                    height: listCard.implicitHeight

                    ListItemCard {
                        id: listCard
                        anchors.fill: parent
                        item: row.model
                        showTags: UiKit.isDesktop(root.windowWidth)
                        onOpened: {
                            row.ListView.view.currentIndex = row.index
                            root.showItemDetailsSideSheet(row.model.id)
                        }
                        onLongPressed: selection.select(row.model.id)
                    }
                    Rectangle {
                        objectName: "selectBox"
                        visible: selection.selectMode
                        readonly property bool checked: selection.ids.indexOf(row.model.id) >= 0
                        x: 4
                        y: 4
                        width: 22
                        height: 22
                        radius: 6
                        color: checked ? AppColors.amberAccent : AppColors.surface
                        border.color: checked ? AppColors.amberAccent : AppColors.strongBorder
                        border.width: 1.5
                        SvgIcon {
                            anchors.centerIn: parent
                            size: 14
                            visible: parent.checked
                            path: "assets/icons/check.svg"
                            color: "white"
                        }
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -4
                            cursorShape: Qt.PointingHandCursor
                            onClicked: selection.toggle(row.model.id)
                        }
                    }
                    FocusRing {
                        anchors.fill: parent
                        anchors.margins: -3
                        visible: row.ListView.isCurrentItem && row.ListView.view.activeFocus
                    }
                }
            }
        }
    }
}
