import QtQuick
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.Items

// The collection tree over the real collections state holder: one open root,
// drag reordering at both levels, sub-collections appearing and leaving, the
// root add field, and selecting a collection.
Item {
    id: root
    width: 360
    height: 760

    // Roots A B C D; A holds A1 A2 A3, and A1 holds A1a.
    readonly property var rows: [
        { id: 1, name: "A", position: 1 }, { id: 2, name: "B", position: 2 },
        { id: 3, name: "C", position: 3 }, { id: 4, name: "D", position: 4 },
        { id: 11, name: "A1", position: 1, parent: { id: 1, name: "A" } },
        { id: 12, name: "A2", position: 2, parent: { id: 1, name: "A" } },
        { id: 13, name: "A3", position: 3, parent: { id: 1, name: "A" } },
        { id: 111, name: "A1a", position: 1, parent: { id: 11, name: "A1" } }
    ]

    Component {
        id: treeComponent
        Rectangle {
            property alias tree: tree
            property alias controller: controller
            width: root.width
            height: root.height
            color: AppColors.sidebar
            NestedCollectionsController { id: controller }
            NestedCollections {
                id: tree
                x: 8
                y: 8
                width: parent.width - 16
                height: parent.height - 16
                controller: controller
                mobileLayout: false
            }
        }
    }

    BrinkaTestCase {
        id: tc
        name: "CollectionsTree"
        when: windowShown

        property var host: null

        function rootRow(index) {
            return host.tree.rows.rowAt(index)
        }
        function childRows(treeRow) {
            let list = null
            tryVerify(() => (list = findByName(treeRow, "childRows")) !== null)
            return list
        }
        function names(model) {
            const out = []
            for (let i = 0; i < model.count; ++i)
                out.push(model.get(i).displayName)
            return out
        }
        function rootNames() {
            return names(Collections.rootCollections)
        }
        function toggle(treeRow) {
            mouseClick(findByName(treeRow.header, "expandArrow"))
        }
        function expand(treeRow) {
            toggle(treeRow)
            tryCompare(treeRow, "progress", 1)
        }
        // Presses a row, drags it to `toY` in this window and lets go there;
        // `whileHeld` runs just before letting go.
        function dragRow(treeRow, toY, whileHeld) {
            const start = treeRow.header.mapToItem(root, 60, treeRow.header.height / 2)
            mousePress(root, start.x, start.y)
            const steps = 8
            for (let i = 1; i <= steps; ++i)
                mouseMove(root, start.x, start.y + (toY - start.y) * i / steps)
            if (whileHeld)
                whileHeld()
            mouseRelease(root, start.x, toY)
        }
        function sceneY(item, fraction) {
            return item.mapToItem(root, 0, item.height * fraction).y
        }
        function lastReorder() {
            const all = Library.reorders
            return all.length > 0 ? all[all.length - 1] : null
        }

        function init() {
            Library.setCollections(root.rows)
            Library.clearCalls()
            host = createTemporaryObject(treeComponent, root)
            tryCompare(Collections, "getCollectionsStatus", UiStatus.Success)
            tryVerify(() => rootNames().join() === "A,B,C,D")
            tryVerify(() => rootRow(3) !== null && rootRow(3).header !== null)
            waitForRendering(host)
        }

        function test_oneRootOpenAtATime() {
            expand(rootRow(0))
            compare(host.controller.expandedId, 1)
            const aChildren = childRows(rootRow(0))
            tryCompare(aChildren, "count", 3)
            // Nested rows take no part: both stay open.
            expand(aChildren.rowAt(0))
            expand(aChildren.rowAt(1))
            verify(aChildren.rowAt(0).expanded && aChildren.rowAt(1).expanded)
            tryCompare(aChildren.rowAt(0).childrenModel, "count", 1)

            expand(rootRow(1))
            compare(host.controller.expandedId, 2)
            verify(!rootRow(0).expanded)
            tryCompare(rootRow(0), "progress", 0)
            // Collapsing keeps the children for the next time.
            compare(rootRow(0).childrenModel.count, 3)
        }

        function test_deepRowsHaveNoIconOrArrow() {
            expand(rootRow(0))
            const a1 = childRows(rootRow(0)).rowAt(0)
            expand(a1)
            const a1a = childRows(a1).rowAt(0)
            tryVerify(() => a1a && a1a.header)
            compare(a1a.depth, 2)
            // A1 has following siblings, so its line continues past A1a.
            compare(a1a.ancestorFlags, [true, false])
            verify(findByName(a1a.header, "expandArrow") === null)
            verify(findByName(a1a.header, "leadingFolder") === null)
            verify(findByName(a1.header, "expandArrow") !== null)
        }

        function test_rootDragSendsNeighbours_data() {
            return [
                { tag: "second to the end", from: 1, over: 3, fraction: 0.9, sent: [2, null, 4], order: "A,C,D,B" },
                { tag: "fourth to the top", from: 3, over: 0, fraction: 0.1, sent: [4, 1, null], order: "D,A,B,C" },
                { tag: "first between C and D", from: 0, over: 2, fraction: 0.8, sent: [1, 4, 3], order: "B,C,A,D" }
            ]
        }
        function test_rootDragSendsNeighbours(data) {
            dragRow(rootRow(data.from), sceneY(rootRow(data.over), data.fraction))
            tryVerify(() => lastReorder() !== null)
            compare(Library.reorders.length, 1)
            compare(lastReorder(), data.sent)
            tryCompare(Collections, "reorderStatus", UiStatus.Success)
            compare(rootNames().join(), data.order)
            compare(host.controller.isReordering, false)
        }

        function test_dropInPlaceSendsNothing() {
            const rows = host.tree.rows
            dragRow(rootRow(1), sceneY(rootRow(1), 0.7), () => compare(rows.dragIndex, 1, "the drag is not followed"))
            // The list settles a drop as the press lets go, and a reorder
            // reaches the backend in that same call.
            compare(rows.dragIndex, -1)
            compare(Library.reorders.length, 0)
            compare(rootNames().join(), "A,B,C,D")
        }

        function test_childDragSendsNeighbours_data() {
            return [
                { tag: "first below the third", from: 0, over: 2, fraction: 0.9, sent: [11, null, 13], order: "A2,A3,A1" },
                { tag: "third to the top", from: 2, over: 0, fraction: 0.1, sent: [13, 11, null], order: "A3,A1,A2" }
            ]
        }
        function test_childDragSendsNeighbours(data) {
            expand(rootRow(0))
            const children = childRows(rootRow(0))
            tryCompare(children, "count", 3)
            dragRow(children.rowAt(data.from), sceneY(children.rowAt(data.over), data.fraction))
            tryVerify(() => lastReorder() !== null)
            compare(lastReorder(), data.sent)
            // The children show the new order at once; the roots stay as they were.
            compare(names(rootRow(0).childrenModel).join(), data.order)
            compare(rootNames().join(), "A,B,C,D")
        }

        function test_newSubCollectionJoinsTheExpandedRow() {
            expand(rootRow(0))
            const children = childRows(rootRow(0))
            tryCompare(children, "count", 3)
            rootRow(0).openAddField()
            let field = null
            tryVerify(() => (field = findByName(rootRow(0), "subCollectionField")) !== null)
            Library.answerAdd({ id: 14, name: "a4", position: 4, parent: { id: 1, name: "A" } })
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_Return)
            // It shows at once, as typed.
            tryCompare(rootRow(0).childrenModel, "count", 4)
            compare(names(rootRow(0).childrenModel).join(), "A1,A2,A3,a4")
            // The backend gets it from the outbox, in the background.
            tryVerify(() => Library.collectionAdds.length === 1)
            compare(Library.collectionAdds[0].parent_id, 1)
            compare(Library.collectionAdds[0].name, "a4")
            // It stays open and empty for another name, until a tap outside.
            compare(field.text, "")
            verify(rootRow(0).addFieldOpen)
            mouseClick(root, root.width - 20, root.height - 20)
            tryVerify(() => !rootRow(0).addFieldOpen)
            compare(Library.collectionAdds.length, 1)
        }

        function test_deletedCollectionsLeaveTheTree() {
            expand(rootRow(0))
            const children = childRows(rootRow(0))
            tryCompare(children, "count", 3)
            Collections.deleteCollection(12)
            tryCompare(rootRow(0).childrenModel, "count", 2)
            compare(names(rootRow(0).childrenModel).join(), "A1,A3")
            Collections.deleteCollection(3)
            tryVerify(() => rootNames().join() === "A,B,D")
            tryCompare(host.tree.rows, "count", 3)
        }

        function test_rootAddField_data() {
            return [
                { tag: "enter submits as typed", keys: "   ", how: "enter", added: "   " },
                { tag: "outside tap with text submits", keys: "trips", how: "outside", added: "trips" },
                { tag: "outside tap without text closes", keys: "", how: "outside", added: null }
            ]
        }
        function test_rootAddField(data) {
            mouseClick(findByName(host.tree, "newCollectionButton"))
            let field = null
            tryVerify(() => (field = findByName(host.tree, "rootCollectionField")) !== null)
            verify(!findByName(host.tree, "newCollectionButton").enabled)
            Library.answerAdd({ id: 20, name: data.added || "x", position: 9 })
            for (const ch of data.keys)
                keyClick(ch)
            compare(field.text, data.keys)
            if (data.how === "enter")
                keyClick(Qt.Key_Return)
            else
                mouseClick(root, root.width - 20, root.height - 20)
            tryCompare(host.controller, "showAddField", false)
            if (data.added === null) {
                compare(Library.collectionAdds.length, 0)
            } else {
                tryVerify(() => Library.collectionAdds.length === 1)
                compare(Library.collectionAdds[0].name, data.added)
                compare(Library.collectionAdds[0].parent_id, null)
                // A new root joins the end of the list.
                tryVerify(() => rootNames().join() === "A,B,C,D," + data.added)
            }
        }

        // An add this device could not save (the backend's refusals come
        // later, through the outbox).
        function test_failedAddKeepsTheName() {
            host.controller.showAddField = true
            let field = null
            tryVerify(() => (field = findByName(host.tree, "rootCollectionField")) !== null)
            Library.failCollectionWrites(true)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Return)
            tryCompare(Collections, "addCollectionStatus", UiStatus.Error)
            verify(host.controller.showAddField)
            compare(field.text, "x")
            compare(rootNames().join(), "A,B,C,D")
            compare(Library.collectionAdds.length, 0)
        }

        function test_tapSelectsTheCollection() {
            Library.startLibrary()
            mouseClick(rootRow(1).header, 60, 10)
            compare(host.controller.selectedTabIndex, -1)
            compare(Collections.collectionOfInterest.collectionId, 2)
            compare(Items.parentId, 2)
            compare(Items.itemCategory, ItemCategory.None)
            // Only the selected row shows its actions.
            verify(findByName(rootRow(1).header, "collectionActionsTrigger") !== null)
            verify(findByName(rootRow(0).header, "collectionActionsTrigger") === null)
            Collections.setCollectionOfInterest(null)
        }

        function test_unnamedCollection() {
            Library.setCollections([{ id: 5, position: 1 }])
            Collections.getCollections()
            tryVerify(() => rootNames().join() === "Unnamed Collection")
            tryVerify(() => rootRow(0) && rootRow(0).header)
            compare(findByName(rootRow(0).header, "collectionName").text, "Unnamed Collection")
        }

        // A change of a collection that waits to be sent (here refused, so
        // it stays) marks its row with a clock until it is gone.
        function test_aWaitingChangeMarksItsRow() {
            const mark = findAnyByName(rootRow(1).header, "collectionWaitingMark")
            verify(!mark.visible)
            const before = Outbox.refused.length
            Library.refuseCollectionEdits()
            Collections.editCollection(2, "B renamed")
            tryVerify(() => Outbox.refused.length === before + 1)
            tryVerify(() => mark.visible)
            verify(!findAnyByName(rootRow(0).header, "collectionWaitingMark").visible)
            Outbox.discard(Outbox.refused.find(entry => entry.kind === "collections.edit").seq)
            tryVerify(() => Outbox.refused.length === before)
            tryVerify(() => !findAnyByName(rootRow(1).header, "collectionWaitingMark").visible)
        }
    }
}
