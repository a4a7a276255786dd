import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.App

// The library by keyboard: the window-wide keys, Enter in the quick-add
// field, moving through the grid and the list, selecting, deleting, and
// Escape closing what is on top first.
Item {
    id: root
    width: 1280
    height: 800

    AppShell {
        id: shell
        anchors.fill: parent
    }

    BrinkaTestCase {
        id: test
        name: "Keyboard"
        when: windowShown

        function row(id, title) {
            return { id: String(id), title: title, url: "https://example.com/" + id,
                     created_at: "2030-01-0" + id + "T10:00:00Z", updated_at: "2030-01-0" + id + "T10:00:00Z",
                     is_pinned: false }
        }
        // "/home" over items 1 to `count` (the newest, 9, first); the items area.
        function openHome(count) {
            const rows = []
            for (let i = 1; i <= count; ++i)
                rows.push(row(i, "Item " + i))
            Library.setItems(rows)
            Library.setCollections([])
            TestSupport.setPreference("firstLaunch", false)
            TestSupport.setSignedIn(true, "Ada", "ada@example.com")
            TestSupport.registerProfile("Ada", "ada@example.com")
            AppRouter.start("/home")
            tryCompare(shell.stackView, "busy", false)
            const page = waitForItem(shell, "homeLayouts").parent
            tryVerify(() => page.logic.libraryStarted, 3000)
            tryVerify(() => Items.itemsStatus === UiStatus.Success && Items.items.count === count, 5000)
            return waitForItem(shell, "desktopItems")
        }
        function ctrl(key, shift) {
            keyClick(key, Qt.ControlModifier | (shift ? Qt.ShiftModifier : Qt.NoModifier))
        }

        function init() {
            Dialogs.host = shell
            TestSupport.setConnected(true)
            LanguageManager.changeAppLang("en")
            Library.holdExtraction(false)
            Library.failExtraction(false)
            Library.failChanges(false)
            LinkCapture.saveStraightAway = false
        }

        function test_windowKeysOpenTheirDialogs_data() {
            return [{ tag: "quick add", key: Qt.Key_S, shift: true, shows: "quickAddUrlField" },
                    { tag: "new item", key: Qt.Key_N, shift: false, shows: "itemUrlField" }]
        }
        // Each opens with the keys in its link field; Escape closes it.
        function test_windowKeysOpenTheirDialogs(data) {
            openHome(2)
            ctrl(data.key, data.shift)
            const url = waitForDialogItem(root.Overlay.overlay, data.shows)
            tryVerify(() => url.field.activeFocus)
            keyClick(Qt.Key_Escape)
            waitForGone(root.Overlay.overlay, data.shows)
        }

        // Tab walks the whole page: the header's buttons, the search box,
        // the layout tabs, the profile menu, the sidebar's categories and
        // collections, and the grid; Enter on a reached control presses it.
        function test_tabReachesThePage() {
            openHome(2)
            Library.setCollections([{ id: 7, name: "Reading", icon: "📚", position: 1 }])
            Collections.getCollections()
            tryVerify(() => findByName(shell, "collectionName") !== null)
            const named = item => {
                while (item && !item.objectName)
                    item = item.parent
                return item ? item.objectName : ""
            }
            const seen = []
            for (let i = 0; i < 60; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = root.Window.window.activeFocusItem
                // A collection's row, the grid's current card, else the name.
                const name = focused.displayName !== undefined ? "collection " + focused.displayName
                           : named(focused).startsWith("gridCell_") ? "itemsGrid" : named(focused)
                if (seen.indexOf(name) < 0)
                    seen.push(name)
            }
            for (const name of ["headerQuickAddButton", "headerNewItemButton", "searchField", "gridTab",
                                "listTab", "profileMenuButton", "categoryTab_all_bookmarks",
                                "categoryTab_pinned", "collection Reading", "itemsGrid"])
                verify(seen.indexOf(name) >= 0, name + " in " + seen)

            // Enter on the list tab switches the layout.
            while (named(root.Window.window.activeFocusItem) !== "listTab")
                keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            tryVerify(() => findByName(shell, "itemsList") !== null)
            mouseClick(waitForItem(shell, "gridTab"))
        }

        // Ctrl+Q asks to quit from the library and over an open dialog.
        function test_ctrlQQuits() {
            openHome(1)
            const quits = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'quitRequested' }", test)
            quits.target = shell
            ctrl(Qt.Key_Q)
            compare(quits.count, 1)
            ctrl(Qt.Key_N)
            waitForDialogItem(root.Overlay.overlay, "itemUrlField")
            ctrl(Qt.Key_Q)
            compare(quits.count, 2)
            keyClick(Qt.Key_Escape)
            waitForGone(root.Overlay.overlay, "itemUrlField")
        }

        function test_quickAddFromTheProfilePage() {
            openHome(1)
            AppRouter.push("/profile")
            tryCompare(shell.stackView, "busy", false)
            ctrl(Qt.Key_S, true)
            waitForDialogItem(root.Overlay.overlay, "quickAddUrlField")
            keyClick(Qt.Key_Escape)
            waitForGone(root.Overlay.overlay, "quickAddUrlField")
        }

        // Ctrl+V with an address on the clipboard opens quick add with it,
        // unless a text field takes the paste or the text is no address.
        function test_ctrlVWithAnAddressOpensQuickAdd() {
            openHome(1)
            TestSupport.setClipboard("words, not an address")
            ctrl(Qt.Key_V)
            wait(100)
            verify(findByName(root.Overlay.overlay, "quickAddUrlField") === null)
            TestSupport.setClipboard("https://example.com/pasted")
            const search = waitForItem(shell, "searchField")
            ctrl(Qt.Key_F)
            verify(search.activeFocus)
            ctrl(Qt.Key_V)
            tryCompare(search, "text", "https://example.com/pasted")
            verify(findByName(root.Overlay.overlay, "quickAddUrlField") === null)
            search.text = ""
            search.focus = false
            tryVerify(() => Items.searchQ === "" && Items.items.count === 1, 3000)
            ctrl(Qt.Key_V)
            const url = waitForDialogItem(root.Overlay.overlay, "quickAddUrlField")
            compare(url.text, "https://example.com/pasted")
            keyClick(Qt.Key_Escape)
            waitForGone(root.Overlay.overlay, "quickAddUrlField")
        }

        // brinka://add fills quick add in; with "Save straight away" on it
        // saves at once, and Undo takes it back.
        function test_linkFromTheBrowser() {
            openHome(1)
            verify(LinkCapture.take("brinka://add?url=https%3A%2F%2Fexample.com%2Ffrom-browser&title=From"))
            const url = waitForDialogItem(root.Overlay.overlay, "quickAddUrlField")
            compare(url.text, "https://example.com/from-browser")
            keyClick(Qt.Key_Escape)
            waitForGone(root.Overlay.overlay, "quickAddUrlField")

            LinkCapture.saveStraightAway = true
            verify(LinkCapture.take("brinka://add?url=https%3A%2F%2Fexample.com%2Fat-once&title=At%20once"))
            tryCompare(Items.items, "count", 2)
            const undo = waitForItem(root.Window.contentItem, "captureUndo")
            tryVerify(() => undo.visible)
            verify(findByName(root.Overlay.overlay, "quickAddUrlField") === null)
            mouseClick(undo)
            tryCompare(Items.items, "count", 1)
        }

        function test_ctrlFFocusesTheSearch() {
            openHome(2)
            const field = waitForItem(shell, "searchField")
            verify(!field.activeFocus)
            ctrl(Qt.Key_F)
            verify(field.activeFocus)
        }

        function test_enterSavesTheQuickAddLink() {
            openHome(1)
            ctrl(Qt.Key_S, true)
            const url = waitForDialogItem(root.Overlay.overlay, "quickAddUrlField")
            tryVerify(() => url.field.activeFocus)
            url.text = "https://example.com/by-keyboard"
            Library.holdExtraction(true)
            keyClick(Qt.Key_Return)
            waitForItem(root.Overlay.overlay, "analyzingStep")
            Library.holdExtraction(false)
            waitForGone(root.Overlay.overlay, "quickAddUrlField")
            tryCompare(Items.items, "count", 2)
        }

        function test_arrowsSpaceAndDeleteInTheViews_data() {
            return [{ tag: "grid", tab: "gridTab", view: "itemsGrid" },
                    { tag: "list", tab: "listTab", view: "itemsList" }]
        }
        function test_arrowsSpaceAndDeleteInTheViews(data) {
            const items = openHome(9)
            mouseClick(waitForItem(shell, data.tab))
            const view = waitForItem(items, data.view)
            view.forceActiveFocus()
            compare(view.currentIndex, 0)
            tryVerify(() => findByName(view.currentItem, "focusRing") !== null)
            // The grid moves along a row and down a column; the list down.
            const grid = data.view === "itemsGrid"
            keyClick(grid ? Qt.Key_Right : Qt.Key_Down)
            compare(view.currentIndex, 1)
            keyClick(Qt.Key_Down)
            compare(view.currentIndex, grid ? 1 + items.columns : 2)
            const id = view.currentItem.model.id
            verify(findByName(view.currentItem, "focusRing") !== null)

            keyClick(Qt.Key_Space)
            compare(items.selection.ids, [id])
            keyClick(Qt.Key_Escape)
            compare(items.selection.count, 0)

            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Delete)
            mouseClick(waitForItem(root.Overlay.overlay, "actionButton"))
            tryCompare(Items.items, "count", 8)
            verify(Items.items.get(id).id === undefined)
        }

        // Right to left the first card stands at the right edge and Left
        // goes on to the next one, as the eye reads; an arrow with no card
        // that way leaves the current one.
        function test_gridArrowsFollowTheReadingDirection_data() {
            return [{ tag: "en", lang: "en", on: Qt.Key_Right, back: Qt.Key_Left },
                    { tag: "ar", lang: "ar", on: Qt.Key_Left, back: Qt.Key_Right }]
        }
        function test_gridArrowsFollowTheReadingDirection(data) {
            LanguageManager.changeAppLang(data.lang)
            const items = openHome(9)
            mouseClick(waitForItem(shell, "gridTab"))
            const view = waitForItem(items, "itemsGrid")
            // Another direction makes the rows anew at the next frame.
            waitForRendering(view)
            view.forceActiveFocus()
            compare(view.currentIndex, 0)
            const x0 = rectIn(view.currentItem, shell).x
            keyClick(data.on)
            compare(view.currentIndex, 1)
            const x1 = rectIn(view.currentItem, shell).x
            verify(data.lang === "ar" ? x1 < x0 : x1 > x0, x0 + " then " + x1)
            keyClick(data.back)
            keyClick(data.back)
            keyClick(Qt.Key_Up)
            compare(view.currentIndex, 0)
            // Down the last column: the 9 cards leave it short.
            const columns = items.columns
            for (let i = 1; i < columns; ++i)
                keyClick(data.on)
            compare(view.currentIndex, columns - 1)
            let last = columns - 1
            while (last + columns < 9)
                last += columns
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Down)
            compare(view.currentIndex, last)
            verify(findByName(view.currentItem, "focusRing") !== null)
        }

        // Delete on the focused card, nothing selected: asks about that
        // item; no is no, yes deletes it alone.
        function test_deleteOnTheFocusedCard_data() {
            return [{ tag: "grid", tab: "gridTab", view: "itemsGrid" },
                    { tag: "list", tab: "listTab", view: "itemsList" }]
        }
        function test_deleteOnTheFocusedCard(data) {
            const items = openHome(3)
            mouseClick(waitForItem(shell, data.tab))
            const view = waitForItem(items, data.view)
            view.forceActiveFocus()
            keyClick(data.view === "itemsGrid" ? Qt.Key_Right : Qt.Key_Down)
            const id = view.currentItem.model.id
            compare(items.selection.count, 0)
            keyClick(Qt.Key_Delete)
            waitForDialogItem(root.Overlay.overlay, "actionButton")
            keyClick(Qt.Key_Escape)
            waitForGone(root.Overlay.overlay, "actionButton")
            flushPromises()
            compare(Items.items.count, 3)
            tryVerify(() => view.activeFocus)
            keyClick(Qt.Key_Delete)
            mouseClick(waitForDialogItem(root.Overlay.overlay, "actionButton"))
            tryCompare(Items.items, "count", 2)
            verify(Items.items.get(id).id === undefined)
        }

        // Escape closes the dialog on top, then the details sheet, then lets
        // go of the selection; Delete in the sheet asks about its item.
        function test_escapeClosesWhatIsOnTopFirst() {
            const items = openHome(3)
            const view = waitForItem(items, "itemsGrid")
            view.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(items.selection.count, 1)
            keyClick(Qt.Key_Return)
            waitForItem(shell, "sideSheetPanel")
            keyClick(Qt.Key_Delete)
            waitForDialogItem(root.Overlay.overlay, "actionButton")

            keyClick(Qt.Key_Escape)
            waitForGone(root.Overlay.overlay, "actionButton")
            // The keys come back to the sheet once the dialog's answer is in.
            flushPromises()
            verify(findByName(shell, "sideSheetPanel") !== null)
            compare(Items.items.count, 3)
            keyClick(Qt.Key_Escape)
            waitForGone(shell, "sideSheetPanel")
            compare(items.selection.count, 1)
            tryVerify(() => view.activeFocus)
            keyClick(Qt.Key_Escape)
            compare(items.selection.count, 0)
        }
    }
}
