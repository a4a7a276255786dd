pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Items

// The library's grid of item cards, drawn as a list of rows over the items
// list cut into rows: a list view reuses the rows that scroll out, and the
// cards in them with the rows, where Qt 6.4's grid view builds every card
// anew. It keeps a grid view's ways: `count` items, `currentIndex` (an index
// of the list) and `currentItem` (its cell, with the row as `model`), the
// arrows moving along a row (mirrored right to left) and down a column.
FocusScope {
    id: root

    property ItemsListModel model: null
    property int columns: 4
    // Width over height of a cell.
    property real cellRatio: 1
    property real padding: 16
    property bool showFooter: true
    // Marks the selected cards; may be absent.
    property ItemSelection selection: null
    property int currentIndex: -1
    // The cell of the current item while it is built (its row in view);
    // kept by the cells as they come, go and change items.
    property Item currentItem: null
    readonly property int count: root.model ? root.model.count : 0
    readonly property real cellWidth: Math.max(1, (rows.width - rows.leftMargin - rows.rightMargin) / root.columns)
    readonly property real cellHeight: root.cellWidth / root.cellRatio
    // The list of rows, for whoever follows its scrolling.
    readonly property alias flickable: rows

    // A tap on a card (`item` is its row by role name); a long press.
    signal activated(var item, int index)
    signal pressedAndHeld(var item)

    function positionViewAtEnd() {
        rows.positionViewAtEnd()
    }
    function positionViewAtIndex(index: int, mode: int) {
        rows.positionViewAtIndex(rowsModel.rowOf(index), mode)
    }
    // The built cell that shows the list's item at `index`, or null;
    // never `except`.
    function cellAt(index: int, except: Item): Item {
        const row = rows.itemAtIndex(rowsModel.rowOf(index))
        if (!row)
            return null
        const cells = row.children
        for (let i = 0; i < cells.length; ++i) {
            if (cells[i] !== except && cells[i].itemIndex === index && cells[i].model)
                return cells[i]
        }
        return null
    }
    function findCurrentItem(except: Item) {
        root.currentItem = root.currentIndex < 0 ? null : root.cellAt(root.currentIndex, except)
    }
    // Moves the current item by `step` when there is an item there, and
    // scrolls it into view; whether it moved.
    function moveCurrent(step: int): bool {
        const next = root.currentIndex + step
        if (root.currentIndex < 0 || next < 0 || next >= root.count)
            return false
        root.currentIndex = next
        root.positionViewAtIndex(next, ListView.Contain)
        return true
    }

    // The keyboard starts at the first item, so the ring shows at once.
    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
    onCountChanged: if (currentIndex >= count) currentIndex = count - 1

    ItemRowsModel {
        id: rowsModel
        source: root.model
        columns: root.columns
    }

    ListView {
        id: rows
        anchors.fill: parent
        focus: true
        clip: true
        model: rowsModel
        reuseItems: true
        keyNavigationEnabled: false
        leftMargin: Math.max(0, root.padding - 6)
        rightMargin: Math.max(0, root.padding - 6)
        topMargin: Math.max(0, root.padding - 6)
        bottomMargin: Math.max(0, root.padding - 6)
        boundsBehavior: Flickable.StopAtBounds
        readonly property bool mirrored: rows.effectiveLayoutDirection === Qt.RightToLeft
        // As a grid view: an arrow that finds no item that way is left to
        // the items around.
        Keys.onPressed: (event) => {
            let step = 0
            if (event.key === Qt.Key_Left)
                step = rows.mirrored ? 1 : -1
            else if (event.key === Qt.Key_Right)
                step = rows.mirrored ? -1 : 1
            else if (event.key === Qt.Key_Up)
                step = -root.columns
            else if (event.key === Qt.Key_Down)
                step = root.columns
            if (step !== 0 && event.modifiers === Qt.NoModifier)
                event.accepted = root.moveCurrent(step)
        }

        delegate: Item {
            id: row
            required property int first
            required property var cards
            // A row waiting in the pool for reuse holds no current cell.
            property bool pooled: false
            ListView.onPooled: row.pooled = true
            ListView.onReused: row.pooled = false
            width: root.columns * root.cellWidth
            height: root.cellHeight

            Repeater {
                model: root.columns
                delegate: Item {
                    id: cell
                    required property int index
                    // This cell's row of the list by role name, or null past
                    // the list's end.
                    readonly property var model: cell.index < row.cards.length ? row.cards[cell.index] : null
                    readonly property int itemIndex: row.first + cell.index
                    readonly property bool isCurrent: cell.model !== null && !row.pooled
                                                      && cell.itemIndex === root.currentIndex
                    readonly property bool selected: cell.model !== null && root.selection !== null
                                                     && root.selection.selectMode
                                                     && root.selection.ids.indexOf(cell.model.id) >= 0
                    objectName: cell.model ? "gridCell_" + cell.model.id : ""
                    visible: cell.model !== null
                    x: (rows.mirrored ? root.columns - 1 - cell.index : cell.index) * root.cellWidth
                    width: root.cellWidth
                    height: root.cellHeight

                    // A cell that stops showing the current item may leave
                    // another one showing it (a row made anew before the old
                    // one went): the current cell is looked up again.
                    function noteCurrent() {
                        if (cell.isCurrent)
                            root.currentItem = cell
                        else if (root.currentItem === cell)
                            root.findCurrentItem(cell)
                    }
                    onIsCurrentChanged: cell.noteCurrent()
                    Component.onCompleted: cell.noteCurrent()
                    Component.onDestruction: if (root.currentItem === cell) root.findCurrentItem(cell)

                    MouseArea {
                        anchors.fill: card
                        onClicked: {
                            root.currentIndex = cell.itemIndex
                            root.activated(cell.model, cell.itemIndex)
                        }
                        onPressAndHold: root.pressedAndHeld(cell.model)
                    }
                    GridItemCard {
                        id: card
                        anchors.fill: parent
                        anchors.margins: 6
                        item: cell.model
                        showFooter: root.showFooter
                    }
                    Rectangle {
                        objectName: "selectionLayer"
                        anchors.fill: card
                        radius: 12
                        visible: cell.selected
                        color: AppColors.amberSelection
                        opacity: 0.35
                        border.color: AppColors.amberAccent
                        border.width: 2
                    }
                    FocusRing {
                        anchors.fill: card
                        visible: cell.isCurrent && root.activeFocus
                    }
                }
            }
        }
    }
}
