import QtQuick
import QtQuick.Window
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.App

// The library as a signed-in user sees it, over the real items and
// collections state holders: the layouts, search, categories, selection and
// bulk actions, the grid, and the details side sheet.
BrinkaTestCase {
    id: testCase
    name: "Library"
    when: windowShown

    Component {
        id: windowComponent
        Window {
            property alias shell: shell
            visible: true
            AppShell {
                id: shell
                anchors.fill: parent
            }
        }
    }

    function row(id, title, extra) {
        const r = { id: String(id), title: title, url: "https://example.com/" + id,
                    created_at: "2030-01-0" + (1 + (id % 8)) + "T10:00:00Z",
                    updated_at: "2030-01-0" + (1 + (id % 8)) + "T10:00:00Z", is_pinned: false }
        for (const key in extra)
            r[key] = extra[key]
        return r
    }
    // The items area of the layout shown: the desktop one, or the mobile
    // library page's.
    function itemsView(win) {
        let view = findByName(win.contentItem, "desktopItems")
        if (!view) {
            mouseClick(waitForItem(win, "navEntry_library"))
            view = waitForItem(win, "libraryItems")
        }
        return view
    }
    // Waits for the bulk bar to finish unfolding.
    // The timer that applies what is typed in the search box holding `field`.
    function debouncerOf(field) {
        for (let p = field; p; p = p.parent) {
            const found = Array.from(p.resources || []).find(o => o.clearedElsewhere !== undefined
                                                                  && o.running !== undefined)
            if (found)
                return found
        }
        return null
    }
    function bulkBar(win) {
        const bar = waitForItem(win, "bulkActionsBar")
        tryCompare(bar.parent, "opacity", 1)
        tryCompare(bar.parent, "height", bar.implicitHeight + 8)
        return bar
    }
    // A window of this size showing "/home" over these items.
    function openHome(width, rows) {
        Library.setItems(rows || [])
        Library.setCollections([])
        TestSupport.setPreference("firstLaunch", false)
        TestSupport.setSignedIn(true, "Ada", "ada@example.com")
        TestSupport.registerProfile("Ada", "ada@example.com")
        // The shell shows the router's location when it is made.
        AppRouter.start("/home")
        const win = createTemporaryObject(windowComponent, testCase, { width: width, height: 800 })
        Dialogs.host = win.shell
        tryCompare(win.shell.stackView, "busy", false)
        const page = waitForItem(win, "homeLayouts")
        const homePage = page.parent
        tryVerify(() => homePage.logic.libraryStarted, 3000)
        // The library starts as the page is made, before its layout has a
        // width: the layout of the window's size, drawn.
        tryVerify(() => page.item !== null, 3000)
        waitForRendering(page.item)
        // An empty library stays in its first state.
        // A large library shows its first page.
        const expected = Math.min((rows || []).length, 200)
        // A small library shows these very rows, not a list the test before
        // left with as many.
        const shown = r => Items.items.indexOfId(String(r.id)) >= 0
                           && (Items.items.get(String(r.id)).title || "") === (r.title || "")
        tryVerify(() => Items.itemsStatus === (expected > 0 ? UiStatus.Success : UiStatus.Initial)
                        && Items.items.count === expected
                        && (expected === 200 || (rows || []).every(shown)), 5000)
        return { win: win, page: page }
    }

    function init() {
        Library.releaseSync()
        Library.setUnreachable(false)
        Library.failChanges(false)
        LanguageManager.changeAppLang("en")
        TestSupport.setConnected(true)
        Collections.setCollectionOfInterest(null)
    }

    function test_layoutSwitchAndSidebarLimits_data() {
        return [{ tag: "899", width: 899, desktop: false },
                { tag: "900", width: 900, desktop: true, sidebar: 300 },
                { tag: "1000", width: 1000, desktop: true, sidebar: 300 },
                { tag: "1600", width: 1600, desktop: true, sidebar: 400 },
                { tag: "2400", width: 2400, desktop: true, sidebar: 500 }]
    }
    function test_layoutSwitchAndSidebarLimits(data) {
        const home = openHome(data.width)
        tryCompare(home.page, "showsDesktop", data.desktop)
        if (!data.desktop) {
            verify(waitForItem(home.win, "mobileNavBar"))
            return
        }
        const sidebar = waitForItem(home.win, "homeSidebar")
        tryCompare(sidebar, "width", data.sidebar)
    }

    function test_sidebarStandsAtTheStartEdge() {
        const home = openHome(1280)
        const sidebar = waitForItem(home.win, "homeSidebar")
        compare(sidebar.mapToItem(home.win.contentItem, 0, 0).x, 0)
        LanguageManager.changeAppLang("ar")
        tryVerify(() => sidebar.mapToItem(home.win.contentItem, 0, 0).x === 1280 - sidebar.width)
        LanguageManager.changeAppLang("en")
        tryVerify(() => sidebar.mapToItem(home.win.contentItem, 0, 0).x === 0)
    }

    function test_searchDebounceAppliesOnceAndClearsToNone() {
        const home = openHome(1280, [row(1, "Apple pie"), row(2, "Banana bread"), row(3, "Cherry tart")])
        const field = waitForItem(home.win, "searchField")
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'filterChanged' }", testCase)
        spy.target = Items
        mouseClick(field)
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_R)
        keyClick(Qt.Key_E)
        compare(spy.count, 0, "nothing applied while typing")
        tryCompare(spy, "count", 1)
        compare(Items.searchQ, "bre")
        tryCompare(Items.items, "count", 1)
        mouseClick(waitForItem(home.win, "searchClearButton"))
        tryCompare(spy, "count", 2)
        compare(Items.searchQ, "")
        tryCompare(Items.items, "count", 3)
        verify(field.activeFocus)
    }

    // A card's title takes two lines before it is cut, its description shows
    // under it, and while searching the matches are marked (the text escaped:
    // a title holding markup shows as written) with the number of results.
    function test_cardsShowTitleDescriptionAndMatches() {
        const longTitle = "Slow bread baking at home, notes"
        const home = openHome(1280, [row(1, longTitle, { description: "Soft bread & butter", color: "#6BCB77" }),
                                     row(2, "<b>Bread</b> board"), row(3, "Cherry tart")])
        const first = waitForItem(home.win, "gridCell_1")
        const title = findByName(first, "itemTitle")
        tryCompare(title, "lineCount", 2)
        verify(!title.truncated, "the title is cut at " + title.width)
        compare(findByName(first, "cardDescription").text, "Soft bread &amp; butter")
        compare(findByName(first, "itemColorDot").color, Qt.color("#6BCB77"))
        compare(findByName(waitForItem(home.win, "gridCell_3"), "itemColorDot"), null)
        compare(findByName(home.win.contentItem, "searchResultCount"), null)

        Items.setSearchText("bread")
        tryCompare(Items.items, "count", 2)
        const mark = text => "<b><font color=\"" + AppColors.accentText.toString() + "\">" + text + "</font></b>"
        const second = waitForItem(home.win, "gridCell_2")
        tryCompare(findByName(second, "itemTitle"), "text", "&lt;b&gt;" + mark("Bread") + "&lt;/b&gt; board")
        // The list was read anew: the item's card may be another cell now.
        compare(findByName(waitForItem(home.win, "gridCell_1"), "cardDescription").text,
                "Soft " + mark("bread") + " &amp; butter")
        compare(waitForItem(home.win, "searchResultCount").text, "2 results")
        LanguageManager.changeAppLang("ar")
        compare(waitForItem(home.win, "searchResultCount").text, "نتيجتان")
        LanguageManager.changeAppLang("en")
        Items.setSearchText("")
        tryCompare(Items.items, "count", 3)
        tryCompare(findByName(waitForItem(home.win, "gridCell_2"), "itemTitle"), "text",
                   "&lt;b&gt;Bread&lt;/b&gt; board")
        // In both directions each title stays on its own card.
        for (const lang of ["en", "ar"]) {
            LanguageManager.changeAppLang(lang)
            for (const id of [1, 2, 3]) {
                const cell = waitForItem(home.win, "gridCell_" + id)
                const inside = () => {
                    const c = rectIn(cell, home.win.contentItem)
                    const t = rectIn(findByName(cell, "itemTitle"), home.win.contentItem)
                    return t.width > 0 && t.x >= c.x && t.x + t.width <= c.x + c.width
                }
                tryVerify(inside, 3000, lang + ": title " + id + " leaves its card")
            }
        }
        LanguageManager.changeAppLang("en")
    }

    function test_searchWithoutMatchHasItsOwnEmptyState_data() {
        return [{ tag: "desktop", width: 1280, field: "searchField" },
                { tag: "mobile", width: 390, open: "librarySearchButton", field: "librarySearchField" }]
    }
    function test_searchWithoutMatchHasItsOwnEmptyState(data) {
        const home = openHome(data.width, [row(1, "Apple pie"), row(2, "Banana bread")])
        const view = itemsView(home.win)
        if (data.open)
            mouseClick(waitForItem(home.win, data.open))
        const field = waitForItem(home.win, data.field)
        if (!data.open)
            mouseClick(field)
        tryVerify(() => field.activeFocus) // the mobile box focuses itself once open
        for (const key of [Qt.Key_Z, Qt.Key_Z, Qt.Key_Z])
            keyClick(key)
        tryCompare(Items, "searchQ", "zzz")
        tryCompare(Items.items, "count", 0)
        const empty = findByName(view, "itemsEmptyState")
        tryVerify(() => empty.visible)
        compare(findByName(empty, "emptyStateTitle").text, "No links match “zzz”")
        verify(findByName(empty, "addFirstItemButton") === null)
        mouseClick(findByName(empty, "clearSearchButton"))
        compare(Items.searchQ, "")
        tryCompare(Items.items, "count", 2)
        // The field lets go of the words it no longer searches for.
        tryCompare(field, "text", "")
        verify(!empty.visible)
        // Nothing typed before brings the old words back once the box has
        // applied all it had pending.
        const debouncer = debouncerOf(field)
        verify(debouncer !== null)
        tryVerify(() => !debouncer.running)
        compare(Items.searchQ, "")
    }

    function test_categoryTabAfterCollection() {
        const home = openHome(1280, [row(1, "Pinned one", { is_pinned: true }), row(2, "Loose")])
        Items.openCollection(7)
        tryCompare(Items.items, "count", 0)
        mouseClick(waitForItem(home.win, "categoryTab_pinned"))
        compare(Items.itemCategory, ItemCategory.Pinned)
        verify(!Collections.collectionOfInterest.valid)
        tryCompare(Items.items, "count", 1)
        compare(waitForItem(home.win, "categoryTab_pinned").selected, true)
        compare(waitForItem(home.win, "categoryTab_all_bookmarks").selected, false)
    }

    function test_selectionAndBulkBar() {
        const home = openHome(1280, [row(1, "One"), row(2, "Two"), row(3, "Three")])
        const view = waitForItem(home.win, "desktopItems")
        const cell = waitForItem(home.win, "gridCell_1")
        mousePress(cell, cell.width / 2, cell.height / 3)
        // A long press starts selecting while the finger is still down.
        tryVerify(() => view.selection.selectMode, 5000, "a long press does not start selecting")
        mouseRelease(cell, cell.width / 2, cell.height / 3)
        verify(view.selection.selectMode)
        compare(view.selection.ids, ["1"])
        const count = waitForItem(home.win, "selectedCount")
        compare(count.text, "1 selected")
        // In the grid a tap toggles while selecting.
        mouseClick(waitForItem(home.win, "gridCell_2"), 20, 20)
        compare(view.selection.ids, ["1", "2"])
        compare(count.text, "2 selected")
        mouseClick(waitForItem(home.win, "gridCell_2"), 20, 20)
        mouseClick(cell, 20, 20)
        verify(!view.selection.selectMode)
        tryVerify(() => findByName(home.win.contentItem, "bulkActionsBar") === null)
    }

    function test_listCheckboxVersusCardTap() {
        const home = openHome(1280, [row(1, "One"), row(2, "Two")])
        mouseClick(waitForItem(home.win, "listTab"))
        const view = waitForItem(home.win, "desktopItems")
        const rowItem = waitForItem(home.win, "listRow_1")
        view.selection.select("2")
        const box = findByName(rowItem, "selectBox")
        waitForRendering(home.win.contentItem)
        mouseClick(box)
        compare(view.selection.ids, ["2", "1"])
        // A tap on the card opens the details instead of toggling.
        mouseClick(rowItem, rowItem.width / 2, rowItem.height - 10)
        compare(view.selection.ids, ["2", "1"])
        verify(waitForItem(home.win, "sideSheetPanel"))
    }

    function test_bulkDeleteWithoutConfirmation() {
        const home = openHome(1280, [row(1, "One", { thumbnail_url: "u/1.png" }), row(2, "Two"), row(3, "Three")])
        Library.clearCalls()
        const view = waitForItem(home.win, "desktopItems")
        view.selection.select("3")
        view.selection.toggle("1")
        view.selection.toggle("2")
        bulkBar(home.win)
        mouseClick(waitForItem(home.win, "bulkDeleteButton"))
        verify(!view.selection.selectMode)
        compare(findByName(home.win.contentItem, "actionButton"), null, "no confirmation")
        tryCompare(Items.items, "count", 0)
        // The list may read the mirror's change before the backend's call is
        // recorded: the list's reads have their own connection.
        tryVerify(() => JSON.stringify(Library.bulkDeletes) === JSON.stringify([["3", "1", "2"]]))
    }

    function test_bulkMoveKeepsSelectionOnCancelAndClearsOnSuccess() {
        const home = openHome(1280, [row(1, "One"), row(2, "Two")])
        const view = waitForItem(home.win, "desktopItems")
        view.selection.select("1")
        view.selection.toggle("2")
        bulkBar(home.win)
        mouseClick(waitForItem(home.win, "bulkMoveButton"))
        mouseClick(waitForItem(home.win, "moveCancelButton"))
        tryVerify(() => findByName(home.win.contentItem, "moveCancelButton") === null)
        compare(view.selection.ids, ["1", "2"])
        mouseClick(waitForItem(home.win, "bulkMoveButton"))
        mouseClick(waitForItem(home.win, "moveConfirmButton"))
        tryVerify(() => !view.selection.selectMode, 3000)
        tryVerify(() => findByName(home.win.contentItem, "moveConfirmButton") === null)
        // The dialog closes at once; the toast follows once the move is stored.
        const toasts = home.win.shell.toastHost
        tryCompare(toasts, "count", 1)
        compare(toasts.toasts[0].message, "Items updated")
    }

    // The grid holds a window of the library and reads the next page as it
    // reaches the end of the rows it holds.
    function test_gridReadsTheNextPageAtItsEnd() {
        const rows = []
        for (let i = 1; i <= 450; ++i)
            rows.push(row(i, "Page " + i))
        const home = openHome(1000, rows)
        compare(Items.items.total, 450)
        const seen = []
        const record = () => seen.push(Items.items.count)
        Items.items.countChanged.connect(record)
        const grid = waitForItem(home.win, "itemsGrid")
        for (const next of [400, 450]) {
            grid.positionViewAtEnd()
            tryVerify(() => Items.items.count >= next, 5000)
        }
        Items.items.countChanged.disconnect(record)
        // A page at a time, each read once.
        compare(seen, [400, 450])
        compare(grid.count, 450)
        // The cards made for the first rows and reused down there show the
        // rows they now stand for.
        let last = 0
        for (let i = 1; i <= 450 && !last; ++i)
            last = Items.items.indexOfId(String(i)) === 449 ? i : 0
        grid.positionViewAtEnd()
        const cell = waitForItem(home.win, "gridCell_" + last)
        tryCompare(findByName(cell, "itemTitle"), "text", "Page " + last)
        compare(cell.model.id, String(last))
    }

    // The first sync tells how far it is where the offline badge sits, in
    // either language, while the rows it stored already show.
    function test_firstSyncShowsItsProgress() {
        const rows = []
        for (let i = 1; i <= 75; ++i)
            rows.push(row(i, "Page " + i))
        Library.setItems(rows, false)
        Library.setCollections([])
        Library.holdSyncAfter(1, 30)
        TestSupport.setPreference("items_last_synced_at", null)
        TestSupport.setPreference("items_full_sync_progress", null)
        TestSupport.setPreference("firstLaunch", false)
        TestSupport.setSignedIn(true, "Ada", "ada@example.com")
        TestSupport.registerProfile("Ada", "ada@example.com")
        AppRouter.start("/home")
        const win = createTemporaryObject(windowComponent, testCase, { width: 1280, height: 800 })
        Dialogs.host = win.shell
        tryVerify(() => Items.syncDone === 30 && Items.syncTotal === 75, 5000)
        const badge = waitForItem(win, "statusBadgeText")
        tryCompare(badge, "text", "Syncing 30 of 75 links")
        tryCompare(Items.items, "count", 30)
        LanguageManager.changeAppLang("ar")
        tryVerify(() => badge.text.startsWith("جارٍ مزامنة"))
        LanguageManager.changeAppLang("en")

        Library.releaseSync()
        tryCompare(Items.items, "count", 75)
        tryCompare(Items, "syncTotal", 0)
        const pill = findByName(win.contentItem, "offlineBadge")
        tryVerify(() => !pill.parent.visible, 3000)
    }

    // On a 390-pixel phone the category chips keep clear of the search
    // button, in both directions; what does not fit scrolls into view, the
    // first chip showing first.
    function test_mobileChipsClearOfTheSearchButton_data() {
        return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
    }
    function test_mobileChipsClearOfTheSearchButton(data) {
        LanguageManager.changeAppLang(data.lang)
        const home = openHome(390, [row(1, "One")])
        itemsView(home.win)
        const area = waitForItem(home.win, "libraryChipsArea")
        const chips = findByName(area, "libraryChips")
        const button = waitForItem(home.win, "librarySearchButton")
        tryVerify(() => area.width > 0 && chips.width > 0)
        verify(!overlap(area, button), "the chips run under the search button")
        compare(area.contentWidth, chips.width)
        // The chip seen first is the first one: at the start edge of the area.
        const first = findByName(chips, "categoryTab_all_bookmarks")
        const atStartEdge = () => {
            const areaRect = rectIn(area, home.win.contentItem)
            const firstRect = rectIn(first, home.win.contentItem)
            return data.lang === "ar" ? Math.abs(firstRect.x + firstRect.width - (areaRect.x + areaRect.width)) < 1
                                      : Math.abs(firstRect.x - areaRect.x) < 1
        }
        tryVerify(atStartEdge, 2000, "the first chip is not at the start edge")
        LanguageManager.changeAppLang("en")
    }

    // A toast rests where it hides no card of the first row (where a new
    // item appears) and, on a phone, not the navigation bar either.
    function test_toastsLeaveTheFirstRowInSight_data() {
        return [{ tag: "desktop", width: 1280 }, { tag: "phone", width: 390 }]
    }
    function test_toastsLeaveTheFirstRowInSight(data) {
        const home = openHome(data.width, [row(1, "One"), row(2, "Two"), row(3, "Three")])
        itemsView(home.win)
        const cells = [1, 2, 3].map(id => waitForItem(home.win, "gridCell_" + id))
        Dialogs.showCustomToast("Saved to your library")
        let toast = null
        tryVerify(() => (toast = home.win.shell.toastHost.toasts.find(t => t.message === "Saved to your library")))
        tryCompare(toast, "progress", 1)
        for (const cell of cells)
            verify(!overlap(toast, cell), "the toast covers " + cell.objectName)
        const bar = findByName(home.win.contentItem, "mobileNavBar")
        if (bar)
            verify(!overlap(toast, bar), "the toast covers the navigation bar")
        verify(rectIn(toast, home.win.contentItem).y + toast.height <= home.win.height)
    }

    function test_gridColumnsAndFooterByWidth_data() {
        return [{ tag: "799", width: 799, columns: 3, ratio: 1.0, footer: false },
                { tag: "1349", width: 1349, columns: 4, ratio: 0.85, footer: true },
                { tag: "1350", width: 1350, columns: 5, ratio: 0.9, footer: true }]
    }
    function test_gridColumnsAndFooterByWidth(data) {
        const home = openHome(data.width, [row(1, "One")])
        const view = itemsView(home.win)
        compare(view.columns, data.columns)
        compare(view.cellRatio, data.ratio)
        const cell = waitForItem(home.win, "gridCell_1")
        compare(findByName(cell, "cardFooter") !== null, data.footer)
    }

    // Grid cards show their tags: the first two or three (as the card's
    // width allows), then how many more.
    function test_gridCardsShowTheirTags_data() {
        return [{ tag: "none", tags: undefined },
                { tag: "two", tags: ["news", "tech"] },
                { tag: "five", tags: ["a", "b", "c", "d", "e"] }]
    }
    function test_gridCardsShowTheirTags(data) {
        const home = openHome(1280, [row(1, "One", data.tags ? { tags: data.tags } : {})])
        const cell = waitForItem(home.win, "gridCell_1")
        const tags = findAnyByName(cell, "cardTags")
        const all = data.tags || []
        tryCompare(tags, "visible", all.length > 0)
        verify(tags.shownAtMost >= 2)
        const shown = all.slice(0, tags.shownAtMost)
        // The cell may be one the grid reuses: its chips follow the new row.
        for (const t of shown)
            tryVerify(() => findByName(tags, "cardTag_" + t) !== null, 1000, t)
        const more = findAnyByName(tags, "cardTagsMore")
        tryCompare(more, "visible", all.length > shown.length)
        if (all.length > shown.length)
            compare(more.label, "+" + (all.length - shown.length))
    }

    // The sheet comes in from the end edge: the right, the left in Arabic.
    function test_sideSheetWidthAndClosing_data() {
        return [{ tag: "600", width: 600, sheet: 600, restX: 0 },
                { tag: "601", width: 601, sheet: 460, restX: 141 },
                { tag: "1280 ar", width: 1280, sheet: 460, restX: 0, lang: "ar" }]
    }
    function test_sideSheetWidthAndClosing(data) {
        LanguageManager.changeAppLang(data.lang || "en")
        const home = openHome(data.width, [row(1, "One"), row(2, "Two")])
        const sheet = itemsView(home.win).showItemDetailsSideSheet("1")
        const panel = waitForItem(home.win, "sideSheetPanel")
        compare(panel.width, data.sheet)
        // It slides from out of sight on its own side.
        verify(data.lang ? sheet.hiddenX + data.sheet <= 0 : sheet.hiddenX >= data.width)
        tryCompare(panel, "x", data.restX)
        LanguageManager.changeAppLang("en")
        waitForRendering(home.win.contentItem)
        // Pinning shows at once.
        mouseClick(waitForItem(home.win, "sideSheetPin"))
        tryVerify(() => sheet.shown.isPinned === true, 3000)
        compare(findByName(home.win.contentItem, "sideSheetPin").tooltip, "Unpin")
        // Deleting the item closes the sheet.
        Items.deleteItem("1")
        tryVerify(() => findByName(home.win.contentItem, "sideSheetPanel") === null, 3000)
    }

    function test_sideSheetForItemOutsideTheList() {
        const home = openHome(1280, [row(1, "One")])
        const outside = { id: "99", title: "Elsewhere", url: "https://x.test", displayTitle: "Elsewhere" }
        const sheet = itemsView(home.win).showItemDetailsSideSheet("99", outside)
        waitForItem(home.win, "sideSheetPanel")
        Library.refreshItems()
        verify(findByName(home.win.contentItem, "sideSheetPanel") !== null)
        compare(sheet.shown.title, "Elsewhere")
        mouseClick(waitForItem(home.win, "sideSheetBack"))
        tryVerify(() => findByName(home.win.contentItem, "sideSheetPanel") === null, 3000)
    }

    function test_sideSheetRows() {
        const home = openHome(1280, [row(1, "مرحبا بالعالم", { description: "English text", color: "#4D96FF" }),
                                     row(2, "", { url: "https://two.test" })])
        itemsView(home.win).showItemDetailsSideSheet("1")
        const title = waitForItem(home.win, "detailsTitle")
        compare(title.font.family, "IBMPlexSansArabic")
        compare(waitForItem(home.win, "detailsDescription").font.family, "IBMPlexSansArabic")
        const chip = waitForItem(home.win, "collectionChip")
        compare(chip.emoji, "")
        compare(chip.iconPath, "assets/icons/random.svg")
        compare(chip.label, "Unsorted")
        // The item's colour, by its name too.
        const colour = waitForItem(home.win, "colorChip")
        compare(colour.label, "Blue")
        compare(String(findByName(colour, "chipSwatch").color), "#4d96ff")
        verify(waitForItem(home.win, "addedOnRow"))
        compare(findByName(home.win.contentItem, "modifiedRow"), null)
    }

    // The sheet tells what the item's readable copy is, in the app's
    // language, and gets it again at once.
    function test_sideSheetReadableCopy_data() {
        return [{ tag: "copy", words: 1200, text: "1,200 words · 6 min read" },
                { tag: "no text", words: 0, text: "No readable text on this page" },
                { tag: "failed", words: -1, text: "The page could not be fetched; it will be tried again" },
                { tag: "copy ar", words: 1200, text: "١٬٢٠٠ كلمة · ٦ دقيقة قراءة", lang: "ar" }]
    }
    function test_sideSheetReadableCopy(data) {
        LanguageManager.changeAppLang(data.lang || "en")
        const home = openHome(1280, [row(1, "One"), row(2, "Two")])
        Library.setCopyWords("1", data.words)
        itemsView(home.win).showItemDetailsSideSheet("1")
        const state = waitForItem(home.win, "readableCopyState")
        tryCompare(state, "text", data.text)
        LanguageManager.changeAppLang("en")
        // Fetched again: this page's fetch fails, and the sheet says so.
        Library.clearCalls()
        mouseClick(waitForItem(home.win, "getCopyAgainButton"))
        tryCompare(Library, "extractedUrls", [row(1, "One").url])
        tryCompare(state, "text", "The page could not be fetched; it will be tried again")
    }

    // Text from a page is shown as written: its markup never renders, so it
    // cannot load a file or restyle the view.
    function test_pageTextIsPlain() {
        const markup = "<b>Bold</b> <img src=\"file:///etc/passwd\"> &lt;i&gt;"
        const home = openHome(1280, [row(1, markup, { description: markup })])
        itemsView(home.win).showItemDetailsSideSheet("1")
        for (const name of ["detailsTitle", "detailsDescription"]) {
            const label = waitForItem(home.win, name)
            compare(label.textFormat, Text.PlainText, name)
            verify(label.text.indexOf("<b>Bold</b>") >= 0, name)
        }
    }

    // Pictures of a view in both themes, when the run takes them.
    function shootThemes(win, name) {
        if (TestSupport.screenshotDir === "")
            return
        const before = ThemeCubit.themeModeIndex
        for (const theme of [1, 2]) {
            ThemeCubit.updateTheme(theme)
            saveScreenshot(win, "outbox_" + name + "_" + (theme === 1 ? "light" : "dark") + "_" + LanguageManager.lang)
        }
        ThemeCubit.updateTheme(before)
    }
    // Taps the pill once it has grown in.
    function openRefused(pill) {
        tryVerify(() => Math.abs(pill.parent.width - pill.width) < 1)
        mouseClick(pill)
    }
    function pillText(win) {
        return waitForItem(win, "statusBadgeText").text
    }

    // Offline, quick add saves on this device: the card carries the clock in
    // the grid and the list, and the pill counts what waits, in either
    // language; once the backend can be reached and the change is sent,
    // both go.
    function test_offlineQuickAddWaitsThenSends() {
        const home = openHome(1280, [])
        Library.setUnreachable(true)
        TestSupport.setConnected(false)
        const toasts = home.win.shell.toastHost.count
        mouseClick(waitForItem(home.win, "headerQuickAddButton"))
        const field = waitForItem(home.win.contentItem, "quickAddUrlField")
        field.text = "https://example.com/offline"
        mouseClick(waitForItem(home.win.contentItem, "extractSaveButton"))
        tryCompare(Items.items, "count", 1)
        tryVerify(() => findByName(home.win.contentItem, "quickAddTitle") === null)
        compare(home.win.shell.toastHost.toasts.slice(toasts).filter(t => t.type === ToastType.Warning), [])
        compare(Outbox.waiting, 1)
        const mark = waitForItem(waitForItem(home.win, "itemsGrid"), "waitingMark")
        verify(mark.visible)
        compare(mark.Accessible.name, "Saved on this device, waiting to be sent")
        const pill = waitForItem(home.win, "offlineBadge")
        compare(pillText(home.win), "1 change waiting")
        compare(findByName(pill, "statusBadgeIcon").path, "assets/icons/wifi-off.svg")
        shootThemes(home.win, "offline_waiting")
        LanguageManager.changeAppLang("ar")
        tryCompare(findByName(pill, "statusBadgeText"), "text", "تغيير واحد بانتظار الإرسال")
        shootThemes(home.win, "offline_waiting")
        LanguageManager.changeAppLang("en")
        // The list's card carries it too.
        mouseClick(waitForItem(home.win, "listTab"))
        verify(waitForItem(waitForItem(home.win, "itemsList"), "waitingMark").visible)
        // Back online, the change still waits, in the sending look.
        TestSupport.setConnected(true)
        tryCompare(findByName(pill, "statusBadgeIcon"), "path", "assets/icons/upload-cloud.svg")
        compare(pillText(home.win), "1 change waiting")

        Library.setUnreachable(false)
        Library.send()
        compare(Outbox.waiting, 0)
        compare(JSON.parse(Library.backendRowsJson()).length, 1)
        tryVerify(() => findByName(waitForItem(home.win, "itemsList"), "waitingMark") === null)
        tryVerify(() => !pill.parent.visible, 3000)
    }

    // Offline, a bulk move is done at once: the dialog closes, the selection
    // goes, and each moved card carries the clock while the one change
    // waits.
    function test_bulkMoveOfflineMarksEachRow() {
        const home = openHome(1280, [row(1, "One"), row(2, "Two"), row(3, "Three")])
        Library.setUnreachable(true)
        TestSupport.setConnected(false)
        const view = waitForItem(home.win, "desktopItems")
        view.selection.select("1")
        view.selection.toggle("2")
        bulkBar(home.win)
        mouseClick(waitForItem(home.win, "bulkMoveButton"))
        mouseClick(waitForItem(home.win, "moveConfirmButton"))
        tryVerify(() => !view.selection.selectMode)
        tryCompare(Outbox, "waiting", 1)
        for (const id of ["1", "2"])
            verify(waitForItem(waitForItem(home.win, "gridCell_" + id), "waitingMark").visible, id)
        compare(findByName(waitForItem(home.win, "gridCell_3"), "waitingMark"), null)
        compare(pillText(home.win), "1 change waiting")
    }

    // The pill counts in the language's plural forms and digits.
    function test_waitingCountIsPluralAware_data() {
        return [{ tag: "en 1", lang: "en", n: 1, text: "1 change waiting" },
                { tag: "en 3", lang: "en", n: 3, text: "3 changes waiting" },
                { tag: "ar 2", lang: "ar", n: 2, text: "تغييران بانتظار الإرسال" },
                { tag: "ar 3", lang: "ar", n: 3, text: "٣ تغييرات بانتظار الإرسال" },
                { tag: "ar 11", lang: "ar", n: 11, text: "١١ تغييرًا بانتظار الإرسال" }]
    }
    function test_waitingCountIsPluralAware(data) {
        const rows = []
        for (let i = 1; i <= data.n; ++i)
            rows.push(row(i, "Item " + i))
        const home = openHome(1280, rows)
        Library.setUnreachable(true)
        for (let i = 1; i <= data.n; ++i)
            Items.togglePinItem(String(i))
        tryCompare(Outbox, "waiting", data.n)
        LanguageManager.changeAppLang(data.lang)
        tryCompare(waitForItem(home.win, "statusBadgeText"), "text", data.text)
        Library.setUnreachable(false)
        Library.send()
    }

    // A change the backend refused keeps the pill up in red; a tap lists it
    // with its error, and Discard drops it and puts the item back.
    function test_refusedChangeIsListedAndDiscarded() {
        const home = openHome(1280, [row(1, "Kept title")])
        Library.failChanges(true)
        Items.togglePinItem("1")
        tryVerify(() => Items.items.get("1").isPinned === true)
        Library.send()
        compare(Outbox.refused.length, 1)
        const pill = waitForItem(home.win, "offlineBadge")
        compare(pillText(home.win), "1 change waiting")
        compare(findByName(pill, "statusBadgeIcon").path, "assets/icons/danger.svg")
        openRefused(pill)
        const list = waitForDialogItem(home.win.contentItem, "refusedList")
        const entry = waitForItem(list, "refusedEntry_0")
        compare(findByName(entry, "refusedLabel").text, "Kept title")
        compare(findByName(entry, "refusedError").text, "Database error: scripted")
        shootThemes(home.win, "refused_list")
        // Trying again sends it once more; the list stays, the button busy,
        // and what is refused again is still listed.
        const pinsSent = Library.updates.length
        const tryAgain = waitForItem(home.win.contentItem, "tryAgainButton")
        Library.holdChanges(true)
        mouseClick(tryAgain)
        tryCompare(Outbox, "retrying", true)
        verify(tryAgain.isLoading)
        compare(findByName(list, "refusedLabel").text, "Kept title")
        Library.holdChanges(false)
        tryVerify(() => Library.updates.length === pinsSent + 1, 5000)
        tryCompare(Outbox, "retrying", false)
        compare(Outbox.refused.length, 1)
        verify(!tryAgain.isLoading)
        verify(findByName(home.win.contentItem, "refusedList") === list)
        compare(findByName(list, "refusedError").text, "Database error: scripted")
        Library.failChanges(false)
        mouseClick(waitForItem(list, "discardButton"))
        tryCompare(Outbox, "waiting", 0)
        compare(Outbox.refused, [])
        // Nothing left to show: the list closes, the item is as the backend has it.
        tryVerify(() => findByName(home.win.contentItem, "refusedList") === null)
        tryVerify(() => Items.items.get("1").isPinned === false)
        tryVerify(() => !pill.parent.visible, 3000)
    }

    // A refused change without a label is named by its kind.
    function test_refusedChangeWithoutLabelNamesItsKind() {
        const home = openHome(1280, [row(1, "One"), row(2, "Two")])
        Library.failChanges(true)
        Items.bulkDeleteItems(["1", "2"])
        tryCompare(Items.items, "count", 0)
        Library.send()
        compare(Outbox.refused.length, 1)
        compare(Outbox.refused[0].kind, "items.deleteMany")
        openRefused(waitForItem(home.win, "offlineBadge"))
        const entry = waitForDialogItem(home.win.contentItem, "refusedEntry_0")
        compare(Outbox.refused[0].label, "")
        compare(findByName(entry, "refusedLabel").text, "Deleted links")
        mouseClick(findByName(entry, "discardButton"))
        tryCompare(Outbox, "waiting", 0)
        tryCompare(Items.items, "count", 2)
        Library.failChanges(false)
    }

    // A conflict note marks the card; the details list each field with both
    // values. "Keep this" only ends the note; "Keep mine" sends this
    // device's value.
    function test_conflictNoteKeepThisAndKeepMine() {
        const home = openHome(1280, [row(1, "Their title", { description: "Their words" })])
        Library.plantConflict("1", "title", "My title", "Their title")
        Library.plantConflict("1", "description", "My words", "Their words")
        tryVerify(() => Items.items.get("1").conflicted === true, 3000)
        const cell = waitForItem(home.win, "gridCell_1")
        const mark = waitForItem(cell, "conflictMark")
        compare(mark.Accessible.name, "Changed on another device too")
        Library.clearCalls()

        itemsView(home.win).showItemDetailsSideSheet("1")
        const section = waitForItem(home.win, "conflictSection")
        const title = waitForItem(section, "conflict_title")
        compare(findByName(title, "conflictField").text, "Title")
        compare(findByName(title, "conflictMine").text, "This device: My title")
        compare(findByName(title, "conflictTheirs").text, "Other device: Their title")
        compare(findByName(waitForItem(section, "conflict_description"), "conflictField").text, "Description")
        waitForRendering(home.win.contentItem)
        shootThemes(home.win, "conflict_section")

        mouseClick(findByName(waitForItem(section, "conflict_description"), "keepThisButton"))
        tryVerify(() => findByName(section, "conflict_description") === null)
        waitForRendering(section)
        mouseClick(findByName(waitForItem(section, "conflict_title"), "keepMineButton"))
        tryVerify(() => findByName(home.win.contentItem, "conflictSection") === null, 3000)
        tryVerify(() => Items.items.get("1").conflicted === false, 3000)
        tryVerify(() => findByName(cell, "conflictMark") === null)
        compare(Items.items.get("1").title, "My title")
        Library.send()
        compare(Library.updates.length, 1)
        compare(Library.updates[0].title, "My title")
        compare(Library.updates[0].description, undefined, "the other device's words stay")
        compare(JSON.parse(Library.backendRowsJson())[0].description, "Their words")
        // Nothing is noted any more, on the card or in the details.
        Items.loadConflicts("1", notes => testCase.notesLeft = notes.length)
        tryCompare(testCase, "notesLeft", 0)
    }
    property int notesLeft: -1

    // A conflict over the item's collection names the collections, and the
    // Unsorted for none.
    function test_conflictOverTheCollectionNamesIt() {
        const home = openHome(1280, [row(1, "One")])
        Library.setCollections([{ id: 5, name: "Reading", position: 1 }])
        // The library's first load of the (then empty) collections may still
        // be under way: a load of the new list ends after it.
        Collections.getCollections()
        tryVerify(() => Collections.rootCollections.count === 1
                        && Collections.getCollectionsStatus === UiStatus.Success, 3000)
        Library.settleDatabase()
        Library.plantConflict("1", "parent_id", 5, null)
        tryVerify(() => Items.items.get("1").conflicted === true, 3000)
        itemsView(home.win).showItemDetailsSideSheet("1")
        const note = waitForItem(waitForItem(home.win, "conflictSection"), "conflict_parent_id")
        tryCompare(findByName(note, "conflictMine"), "text", "This device: Reading")
        compare(findByName(note, "conflictTheirs").text, "Other device: Unsorted")
        Items.resolveConflict("1", "parent_id", false)
        Library.setCollections([])
    }

    // A change that could no longer apply is told in a warning; an empty
    // message is not.
    function test_droppedChangeToast() {
        const home = openHome(1280, [])
        const host = home.win.shell.toastHost
        const before = host.count
        Outbox.dropped("")
        Outbox.dropped("“Old page” was deleted on another device; your change to it was not kept.")
        tryCompare(host, "count", before + 1)
        compare(host.toasts[before].message, "“Old page” was deleted on another device; your change to it was not kept.")
        compare(host.toasts[before].type, ToastType.Warning)
    }
}
