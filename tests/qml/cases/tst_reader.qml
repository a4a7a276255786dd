import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.App

// The reader over the library: opened from a card's key, the details sheet
// and the card's button; an Arabic page right to left in the English app
// while offline; the states without a copy; links and "Open original"
// reaching the browser; keyboard scrolling; Escape; the remembered look.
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
        name: "Reader"
        when: windowShown

        function row(id, title) {
            return { id: String(id), title: title, url: "https://example.com/" + id,
                     created_at: "2030-01-0" + id + "T10:00:00Z", updated_at: "2030-01-0" + id + "T10:00:00Z",
                     is_pinned: false }
        }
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
        function spans(text, href) {
            return href ? [{ text: text, href: href }] : [{ text: text }]
        }
        // An Arabic page: a heading, a paragraph with a link, a list, an
        // image whose address answers nothing, and one English paragraph.
        function arabicCopy(id) {
            return { item_id: String(id), title: "مَدْرَسَة الحيّ", byline: "سارة", direction: "rtl",
                     language: "ar", extracted_at: "2030-01-02T10:00:00Z", published_at: "2029-12-30T08:00:00Z",
                     blocks: [
                         { type: "heading", level: 2, content: spans("البداية") },
                         { type: "paragraph", content: [{ text: "نص المقال " },
                                                        { text: "رابط", href: "https://example.org/ar" }] },
                         { type: "list", items: [{ content: spans("أول") }, { content: spans("ثان") }] },
                         { type: "figure", src: "http://127.0.0.1:9/picture.png", alt: "صورة الفصل" },
                         { type: "paragraph", content: spans("An English line in it.") }
                     ] }
        }
        function longCopy(id) {
            const blocks = []
            for (let i = 0; i < 60; ++i)
                blocks.push({ type: "paragraph", content: spans("Paragraph " + i + " of a long article, long enough to wrap over a line or two in the reader's column.") })
            return { item_id: String(id), title: "Long read", extracted_at: "2030-01-02T10:00:00Z", blocks: blocks }
        }
        function openReader(id) {
            ItemDialogs.showReader(String(id), Items.items.get(String(id)))
            return waitForItem(shell, "readerView")
        }
        function close(reader) {
            reader.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            waitForGone(shell, "readerView")
        }
        // Every shown item called `name` at or below `item`.
        function findAll(item, name) {
            if (!item || !item.visible)
                return []
            let found = item.objectName === name ? [item] : []
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(findAll(item.children[i], name))
            return found
        }
        function blockOf(reader, name) {
            return waitFor(() => findByName(reader.flick.contentItem, name), 5000, name + " does not show")
        }

        function init() {
            Dialogs.host = shell
            TestSupport.setConnected(true)
            TestSupport.clearLaunchedUrls()
            LanguageManager.changeAppLang("en")
            Library.clearCopies()
            TestSupport.setPreference("reader_serif", null)
            TestSupport.setPreference("reader_text_size", null)
            TestSupport.setPreference("reader_sepia", null)
        }
        function cleanup() {
            const open = findByName(shell, "readerView")
            if (open)
                open.close()
            TestSupport.setConnected(true)
        }

        // The English app, offline: the Arabic page reads right to left, an
        // English paragraph in it left to right, the toolbar stays the
        // app's (close at the left), the image shows its stand-in.
        function test_rtlPageInTheEnglishAppOffline() {
            openHome(2)
            verify(Library.setCopy(arabicCopy(1)))
            TestSupport.setConnected(false)
            const reader = openReader(1)
            tryCompare(reader.reader, "status", ReaderModel.Ready)
            verify(reader.reader.rtl)
            const title = waitForItem(reader, "readerTitle")
            compare(title.text, "مَدْرَسَة الحيّ")
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            const meta = waitForItem(reader, "readerMeta")
            verify(meta.text.indexOf("سارة") === 0, meta.text)
            compare(meta.effectiveHorizontalAlignment, Text.AlignRight)

            const heading = blockOf(reader, "readerHeading")
            compare(heading.effectiveHorizontalAlignment, Text.AlignRight)
            // The blocks: the English line keeps its own direction.
            const paragraphs = findAll(reader.flick.contentItem, "readerParagraph")
            compare(paragraphs.length, 2)
            const english = paragraphs.find((p) => p.text.indexOf("English") >= 0)
            const arabic = paragraphs.find((p) => p.text.indexOf("English") < 0)
            compare(english.effectiveHorizontalAlignment, Text.AlignLeft)
            compare(arabic.effectiveHorizontalAlignment, Text.AlignRight)
            // Its link is ours, built from the span, not the page's markup.
            verify(arabic.text.indexOf('<a href="https://example.org/ar">') >= 0, arabic.text)

            blockOf(reader, "readerList")
            const placeholder = blockOf(reader, "readerImagePlaceholder")
            tryVerify(() => placeholder.visible, 5000)

            const closeButton = waitForItem(reader, "readerClose")
            verify(closeButton.mapToItem(reader, 0, 0).x < reader.width / 2)
            close(reader)
        }

        // The Arabic app, an English page: the article left to right, the
        // toolbar the app's (close at the right).
        function test_ltrPageInTheArabicApp() {
            openHome(1)
            verify(Library.setCopy(longCopy(1)))
            LanguageManager.changeAppLang("ar")
            const reader = openReader(1)
            compare(waitForItem(reader, "readerTitle").effectiveHorizontalAlignment, Text.AlignLeft)
            compare(blockOf(reader, "readerParagraph").effectiveHorizontalAlignment, Text.AlignLeft)
            const closeButton = waitForItem(reader, "readerClose")
            verify(closeButton.mapToItem(reader, 0, 0).x > reader.width / 2)
            close(reader)
        }

        // Links reach the browser only as http(s) addresses.
        function test_linksOpenInTheBrowser() {
            openHome(1)
            verify(Library.setCopy(arabicCopy(1)))
            const reader = openReader(1)
            const heading = blockOf(reader, "readerHeading")
            let paragraph = null
            tryVerify(() => (paragraph = findByName(reader.flick.contentItem, "readerParagraph")) !== null)
            paragraph.linkActivated("https://example.org/ar")
            paragraph.linkActivated("javascript:alert(1)")
            compare(TestSupport.launchedUrls, ["https://example.org/ar"])
            mouseClick(waitForItem(reader, "readerOpenOriginal"))
            compare(TestSupport.launchedUrls, ["https://example.org/ar", "https://example.com/1"])
            close(reader)
        }

        function test_withoutACopy_data() {
            return [{ tag: "no article", make: "none", shows: "readerNoArticle", text: "No readable text on this page" },
                    { tag: "tried, not made", make: "missing", shows: "readerNotMade", text: "No readable copy yet" },
                    { tag: "never tried", make: "", shows: "readerNotMade", text: "No readable copy yet" }]
        }
        // Each says so and offers the original page.
        function test_withoutACopy(data) {
            openHome(1)
            if (data.make === "none")
                verify(Library.setCopy({ item_id: "1", extracted_at: "2030-01-02T10:00:00Z", blocks: [] }))
            else if (data.make === "missing")
                Library.setCopyMissing("1")
            const reader = openReader(1)
            const line = waitForItem(reader, data.shows)
            compare(line.text, data.text)
            compare(reader.blockCount, 0)
            compare(waitForItem(reader, "readerTitle").text, "Item 1")
            const open = waitForItem(reader, "readerStateOpenOriginal")
            open.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(TestSupport.launchedUrls, ["https://example.com/1"])
            close(reader)
        }

        // A copy made while the reader is open shows at once.
        function test_aCopyArrivingShows() {
            openHome(1)
            const reader = openReader(1)
            waitForItem(reader, "readerNotMade")
            verify(Library.setCopy(arabicCopy(1)))
            blockOf(reader, "readerHeading")
            waitForGone(reader, "readerNotMade")
            close(reader)
        }

        // R on the focused card opens its reader; Escape closes it and the
        // keys come back to the grid.
        function test_rOnTheFocusedCardAndEscape() {
            const items = openHome(3)
            const view = waitForItem(items, "itemsGrid")
            view.forceActiveFocus()
            keyClick(Qt.Key_Right)
            const id = view.currentItem.model.id
            keyClick(Qt.Key_R)
            const reader = waitForItem(shell, "readerView")
            compare(reader.itemId, id)
            compare(waitForItem(reader, "readerTitle").text, Items.items.get(id).title)
            tryVerify(() => reader.activeFocus)
            keyClick(Qt.Key_Escape)
            waitForGone(shell, "readerView")
            tryVerify(() => view.activeFocus)
        }

        // While items are selected, the reader takes Escape and Delete: the
        // selection stays and nothing is deleted.
        function test_theReaderTakesTheLibrarysKeys() {
            const items = openHome(2)
            const view = waitForItem(items, "itemsGrid")
            view.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(items.selection.count, 1)
            openReader(1)
            keyClick(Qt.Key_Delete)
            flushPromises()
            verify(findByName(root.Overlay.overlay, "actionButton") === null)
            keyClick(Qt.Key_Escape)
            waitForGone(shell, "readerView")
            compare(items.selection.count, 1)
            compare(Items.items.count, 2)
            keyClick(Qt.Key_Escape)
            tryCompare(items.selection, "count", 0)
        }

        // Deleting the item closes its reader.
        function test_closesWhenTheItemLeaves() {
            openHome(2)
            const reader = openReader(2)
            Items.deleteItem("2")
            waitForGone(shell, "readerView")
        }

        // The details sheet's Read button, by mouse and by Enter; Escape
        // closes the reader first, the sheet stays.
        function test_fromTheDetailsSheet() {
            const items = openHome(2)
            const view = waitForItem(items, "itemsGrid")
            view.forceActiveFocus()
            keyClick(Qt.Key_Return)
            waitForItem(shell, "sideSheetPanel")
            const read = waitForItem(shell, "readButton")
            read.forceActiveFocus()
            keyClick(Qt.Key_Return)
            let reader = waitForItem(shell, "readerView")
            keyClick(Qt.Key_Escape)
            waitForGone(shell, "readerView")
            verify(findByName(shell, "sideSheetPanel") !== null)
            mouseClick(read)
            reader = waitForItem(shell, "readerView")
            compare(reader.itemId, Items.items.get(view.currentItem.model.id).id)
            close(reader)
            keyClick(Qt.Key_Escape)
            waitForGone(shell, "sideSheetPanel")
        }

        // The card's own button.
        function test_fromTheCard() {
            const items = openHome(2)
            const cell = waitForItem(items, "gridCell_2")
            mouseMove(cell, cell.width / 2, cell.height / 2)
            const button = waitForItem(cell, "readAction")
            mouseClick(button)
            const reader = waitForItem(shell, "readerView")
            compare(reader.itemId, "2")
            close(reader)
        }

        // Arrows, Page Down, Space, End and Home move through the article.
        function test_keyboardScrolling() {
            openHome(1)
            verify(Library.setCopy(longCopy(1)))
            const reader = openReader(1)
            blockOf(reader, "readerParagraph")
            const flick = reader.flick
            const top = flick.contentY
            keyClick(Qt.Key_Down)
            verify(flick.contentY > top)
            const afterDown = flick.contentY
            keyClick(Qt.Key_PageDown)
            verify(flick.contentY > afterDown + flick.height / 2)
            const afterPage = flick.contentY
            keyClick(Qt.Key_Space)
            verify(flick.contentY > afterPage)
            keyClick(Qt.Key_Up)
            verify(flick.contentY < afterPage + flick.height)
            keyClick(Qt.Key_End)
            tryVerify(() => flick.atYEnd)
            keyClick(Qt.Key_Home)
            tryVerify(() => flick.atYBeginning)
            close(reader)
        }

        // The face, size and page colours chosen stay for the next reader.
        function test_lookIsRemembered() {
            openHome(1)
            verify(Library.setCopy(longCopy(1)))
            let reader = openReader(1)
            const lightPage = String(reader.look.pageColor)
            mouseClick(waitForItem(reader, "readerSans"))
            mouseClick(waitForItem(reader, "readerLarger"))
            mouseClick(waitForItem(reader, "readerSepia"))
            const size = reader.look.textSize
            compare(size, 20)
            const paragraph = blockOf(reader, "readerParagraph")
            tryCompare(paragraph.font, "pixelSize", size)
            verify(String(reader.look.pageColor) !== lightPage, lightPage)
            close(reader)

            reader = openReader(1)
            verify(!reader.look.serif)
            compare(reader.look.textSize, size)
            verify(reader.look.sepia)
            compare(TestSupport.preference("reader_serif"), false)
            close(reader)
        }

        // A narrow window: the typography moves into a panel of its own.
        function test_narrowLayout() {
            openHome(1)
            verify(Library.setCopy(longCopy(1)))
            const reader = openReader(1)
            reader.anchors.fill = undefined
            reader.width = 390
            reader.height = 800
            verify(!reader.wide)
            verify(findByName(reader, "readerSerif") === null)
            mouseClick(waitForItem(reader, "readerLookButton"))
            waitForItem(reader, "readerLookPanel")
            waitForItem(reader, "readerSerif")
            const paragraph = blockOf(reader, "readerParagraph")
            verify(paragraph.width <= 390 - 40)
            keyClick(Qt.Key_Escape)
            waitForGone(reader, "readerLookPanel")
            close(reader)
        }
    }
}
