import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.App

// The item form: offline like online, the URL rule, what an add and an edit send
// to the backend, tags kept once, the thumbnail's removal and clean-up.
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
        name: "ItemForm"
        when: windowShown

        property var closedWith: "open"
        readonly property var savedItem: ({
            id: "42", url: "https://example.com/old", title: "Stored title",
            description: "Stored description", thumbnail_url: "user-1/2030-01-01/old.png",
            tags: ["news"], collection: { id: 7, name: "Reading", icon: "📚" },
            platform: "Example", relatedLinks: ["https://example.org/more"], color: "#FF6B6B",
            is_pinned: false, created_at: "2030-01-01T10:00:00Z", updated_at: "2030-01-01T10:00:00Z"
        })

        function overlay() {
            return root.Overlay.overlay
        }
        function find(name) {
            return findByName(overlay(), name)
        }
        function sheet() {
            return find("itemFormDialog")
        }
        function open(itemId) {
            closedWith = "open"
            ItemDialogs.showManualAddItemDialog(itemId).then(value => test.closedWith = value)
            tryVerify(() => find("itemFormTitle") !== null)
            tryVerify(() => sheet().loaded)
            waitForRest(find("itemFormTitle"))
            return sheet()
        }
        function urlInput() {
            return find("itemUrlField")
        }
        function save() {
            mouseClick(find("saveItemButton"))
        }
        function closeForm() {
            mouseClick(find("closeItemFormButton"))
            tryCompare(test, "closedWith", undefined)
            tryVerify(() => find("itemFormTitle") === null)
        }
        // Scrolls the form's fields to `item` and clicks it.
        function click(item) {
            find("itemFormFields").reveal(item)
            mouseClick(item)
        }
        // Opens the input's field (unless it is open) and returns it.
        function openEntry(inputName) {
            const input = find(inputName)
            const open = findByName(input, "entryField")
            if (open && open.activeFocus)
                return open
            let pill = null
            tryVerify(() => (pill = findByName(input, "addPill")) !== null && pill.opacity === 1)
            click(pill)
            let field = null
            tryVerify(() => (field = findByName(input, "entryField")) !== null && field.activeFocus)
            return field
        }
        function addEntry(inputName, text) {
            openEntry(inputName).text = text
            keyClick(Qt.Key_Return)
        }
        // Key by key, as the user types.
        function type(text) {
            for (const c of text)
                keyClick(c)
        }
        function chips(inputName) {
            const found = []
            const walk = item => {
                if (item.objectName && item.objectName.startsWith("chip_") && item.visible)
                    found.push(item.label)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(find(inputName))
            return found
        }
        function toastsWith(message) {
            return shell.toastHost.toasts.filter(t => t.message === message).length
        }
        function shoot(name) {
            saveScreenshot(root.Window.window, "item_form_" + name)
        }

        function initTestCase() {
            Dialogs.host = shell
            Library.setCollections([{ id: 7, name: "Reading", icon: "📚", position: 1 }])
            Collections.getCollections()
            tryVerify(() => Collections.rootCollections.rowCount() === 1)
        }
        function init() {
            TestSupport.setConnected(true)
            Library.setUnreachable(false)
            Collections.setCollectionOfInterest(undefined)
            Library.setItems([savedItem])
            Library.startLibrary()
            Library.failChanges(false)
            Library.clearCalls()
            Account.clear()
            Account.setProfile("Ann Lee", "ann@example.com", 5, 50)
        }

        function cleanup() {
            const form = sheet()
            if (form) {
                form.closeRequested(undefined)
                tryVerify(() => sheet() === null)
            }
        }

        // Offline the form opens and saves like online: the edit shows at
        // once and waits on this device until it can be sent.
        function test_editWhileOfflineWaits() {
            TestSupport.setConnected(false)
            Library.setUnreachable(true)
            open("42")
            find("itemTitleField").text = "Edited offline"
            const before = toastsWith(Tr.t("item_saved_offline"))
            save()
            tryCompare(test, "closedWith", true)
            // The toast says where the change is: on this device, for now.
            tryVerify(() => toastsWith(Tr.t("item_saved_offline")) === before + 1)
            tryVerify(() => Items.items.get("42").title === "Edited offline")
            verify(Items.items.get("42").waiting)
            compare(Outbox.waiting, 1)
            Library.send()
            compare(Outbox.waiting, 1)
            compare(JSON.parse(Library.backendRowsJson())[0].title, "Stored title")
            TestSupport.setConnected(true)
            Library.setUnreachable(false)
            Library.send()
            compare(Outbox.waiting, 0)
            compare(Library.updates[Library.updates.length - 1].title, "Edited offline")
            compare(JSON.parse(Library.backendRowsJson())[0].title, "Edited offline")
            tryVerify(() => !Items.items.get("42").waiting)
        }

        function test_urlRuleMessages_data() {
            return [{ tag: "empty", text: "   ", key: "url_is_required" },
                    { tag: "bare word", text: "bookmark", key: "enter_valid_url" }]
        }
        function test_urlRuleMessages(data) {
            open()
            const posts = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'postItemStatusChanged' }", test)
            posts.target = Items
            urlInput().text = data.text
            save()
            const error = findByName(urlInput(), "fieldError")
            verify(error !== null)
            compare(error.text, Tr.t(data.key))
            // A save that went out would have published its loading state
            // in the press itself.
            compare(posts.count, 0)
            compare(JSON.parse(Library.backendRowsJson()).length, 1)
            verify(find("itemFormTitle") !== null)
            closeForm()
        }

        function test_addWithOnlyALink() {
            const form = open()
            compare(find("itemFormTitle").text, Tr.t("new_item_title"))
            shoot("add_" + (AppColors.isDark ? "dark" : "light"))
            urlInput().text = " https://www.example.com/page "
            const before = toastsWith(Tr.t("item_saved"))
            save()
            tryCompare(test, "closedWith", true)
            const rows = JSON.parse(Library.backendRowsJson())
            compare(rows.length, 2)
            const added = rows[1]
            compare(added.url, "https://www.example.com/page")
            compare(added.title, "example.com")
            compare(added.parent_id, null)
            compare(added.tags, null)
            compare(added.is_pinned, false)
            tryVerify(() => toastsWith(Tr.t("item_saved")) === before + 1)
        }

        // A new item with a link the library holds: the notice, nothing sent,
        // then "Save anyway" saves it.
        function test_warnsBeforeSavingALinkAgain() {
            const form = open()
            urlInput().text = "https://Example.com/old/#top"
            save()
            // Shown only once the lookup found the saved item.
            waitFor(() => find("itemFormDuplicate"))
            compare(form.form.duplicate.itemId, "42")
            compare(find("duplicateMessage").text,
                    Tr.t("already_saved_in").arg("Reading").arg(form.form.duplicate.savedOn))
            compare(JSON.parse(Library.backendRowsJson()).length, 1)
            compare(test.closedWith, "open")
            shoot("duplicate_" + (AppColors.isDark ? "dark" : "light"))
            mouseClick(find("saveAnywayButton"))
            tryCompare(test, "closedWith", true)
            const rows = JSON.parse(Library.backendRowsJson())
            compare(rows.length, 2)
            compare(rows[1].url, "https://Example.com/old/#top")
        }

        function test_enterInALineSaves_data() {
            return [{ tag: "link", field: "itemUrlField" }, { tag: "title", field: "itemTitleField" }]
        }
        function test_enterInALineSaves(data) {
            open()
            urlInput().text = "https://example.com/enter-" + data.tag
            const line = find(data.field)
            line.field.forceActiveFocus()
            tryVerify(() => line.field.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(test, "closedWith", true)
            const rows = JSON.parse(Library.backendRowsJson())
            compare(rows[rows.length - 1].url, "https://example.com/enter-" + data.tag)
        }

        function test_addPreselectsTheOpenCollection() {
            Collections.setCollectionOfInterest(Collections.rootCollections.get(0))
            const form = open()
            compare(form.form.collection.collectionId, 7)
            urlInput().text = "https://example.com/filed"
            save()
            tryCompare(test, "closedWith", true)
            Library.send()
            compare(JSON.parse(Library.backendRowsJson())[1].parent_id, 7)
        }

        // A tag is kept once in any letter case; Enter adds it and leaves
        // the field open for the next.
        function test_tagsAreKeptOnce() {
            const form = open()
            addEntry("tagsInput", "news")
            compare(chips("tagsInput"), ["news"])
            const field = findByName(find("tagsInput"), "entryField")
            verify(field.activeFocus)
            addEntry("tagsInput", " news ")
            addEntry("tagsInput", "News")
            addEntry("tagsInput", "tech")
            compare(chips("tagsInput"), ["news", "tech"])
            compare(form.form.tags, ["news", "tech"])
            // A chip's close icon removes that entry (once the new chips are
            // laid out, on the next frame).
            waitForRendering(find("tagsInput"))
            click(findByName(findByName(find("tagsInput"), "chip_news"), "chipRemove"))
            compare(form.form.tags, ["tech"])
            closeForm()
        }

        // Typed key by key: each comma ends a tag and the field stays open;
        // leaving the field adds what is left in it.
        function test_commasSplitTags() {
            const form = open()
            const field = openEntry("tagsInput")
            type("a, b,")
            compare(chips("tagsInput"), ["a", "b"])
            compare(field.text, "")
            verify(field.activeFocus)
            type(" c ,, A, d")
            compare(chips("tagsInput"), ["a", "b", "c"])
            compare(field.text, "d")
            find("itemTitleField").field.forceActiveFocus()
            compare(form.form.tags, ["a", "b", "c", "d"])
            urlInput().text = "https://example.com/tagged"
            save()
            tryCompare(test, "closedWith", true)
            const rows = JSON.parse(Library.backendRowsJson())
            compare(rows[rows.length - 1].tags, ["a", "b", "c", "d"])
        }

        // The field offers the library's tags (from this device's copy):
        // the most used first, narrowed by what is typed, none on the item.
        function test_tagsOfTheLibraryAreOffered() {
            const other = Object.assign({}, savedItem, {
                id: "43", url: "https://example.com/other", tags: ["design", "News", "deep"] })
            const third = Object.assign({}, savedItem, {
                id: "44", url: "https://example.com/third", tags: ["news", "design"] })
            Library.setItems([savedItem, other, third])
            Library.startLibrary()
            tryVerify(() => Items.items.count === 3)
            const form = open("42")
            compare(chips("tagsInput"), ["news"])
            openEntry("tagsInput")
            const offered = () => form.form.tagSuggestions
            tryCompare(form.form, "tagSuggestions", ["design", "deep"])
            type("DE")
            tryCompare(form.form, "tagSuggestions", ["design", "deep"])
            type("s")
            tryCompare(form.form, "tagSuggestions", ["design"])
            const suggestion = findByName(find("tagsInput"), "suggestion_design")
            verify(suggestion !== null && suggestion.visible)
            // Scrolled into view under the field.
            const fields = find("itemFormFields")
            tryVerify(() => {
                const y = suggestion.mapToItem(fields, 0, 0).y
                return y >= 0 && y + suggestion.height <= fields.height
            })
            click(suggestion)
            compare(chips("tagsInput"), ["news", "design"])
            const field = findByName(find("tagsInput"), "entryField")
            tryVerify(() => field.activeFocus)
            compare(field.text, "")
            tryCompare(form.form, "tagSuggestions", ["deep"])
            // By keyboard: Down reaches the suggestion, Enter takes it.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(chips("tagsInput"), ["news", "design", "deep"])
            tryCompare(form.form, "tagSuggestions", [])
            save()
            tryCompare(test, "closedWith", true)
            Library.send()
            compare(Library.updates[0].tags, ["news", "design", "deep"])
        }

        function test_editSendsWhatTheFormShows() {
            const form = open("42")
            compare(find("itemFormTitle").text, Tr.t("edit_item"))
            compare(urlInput().text, "https://example.com/old")
            compare(form.form.collection.collectionId, 7)
            compare(chips("tagsInput"), ["news"])
            compare(find("thumbnailUpload").status, FileStatus.Uploaded)
            // Clear the title, change the link, the platform, a link and the colour.
            find("itemTitleField").text = ""
            urlInput().text = "https://example.com/new"
            find("itemPlatformField").text = "Blog"
            addEntry("linksInput", "https://example.org/extra")
            click(find("color_#4D96FF"))
            compare(form.form.color, "#4D96FF")
            click(find("pinSwitch"))
            save()
            tryCompare(test, "closedWith", true)
            Library.send()
            compare(Library.updates.length, 1)
            const sent = Library.updates[0]
            compare(sent.title, undefined)
            verify(sent.clearsEmptied) // the cleared title is sent as cleared
            compare(sent.collectionId, 7)  // the collection stays
            compare(sent.url, "https://example.com/new")
            compare(sent.platform, "Blog")
            compare(sent.relatedLinks, ["https://example.org/more", "https://example.org/extra"])
            verify(sent.sendsColor)
            compare(sent.color, "#4D96FF")
            compare(sent.isPinned, true)
            compare(sent.thumbnailUrl, "user-1/2030-01-01/old.png")
            compare(sent.removedThumbnail, undefined)
            const stored = JSON.parse(Library.backendRowsJson())[0]
            compare(stored.title, "example.com") // no title: the link's host stands in
            compare(stored.url, "https://example.com/new")
        }

        function test_noColourClearsIt() {
            open("42")
            click(find("colorNone"))
            save()
            tryCompare(test, "closedWith", true)
            Library.send()
            verify(Library.updates[0].sendsColor)
            compare(Library.updates[0].color, undefined)
        }

        function test_removingTheSavedThumbnail() {
            const picture = String(Account.makeImage("saved.png", "#E84393"))
            const item = Object.assign({}, savedItem, { thumbnail_url: picture })
            Library.setItems([item])
            Library.startLibrary()
            open("42")
            shoot("edit_" + (AppColors.isDark ? "dark" : "light"))
            click(find("removeImageButton"))
            tryVerify(() => find("uploadPlaceholder") !== null)
            save()
            tryCompare(test, "closedWith", true)
            Library.send()
            compare(Library.updates[0].thumbnailUrl, undefined)
            compare(Library.updates[0].removedThumbnail, picture)
            compare(JSON.parse(Library.backendRowsJson())[0].thumbnail_url, null)
        }

        function test_closingDeletesOnlyWhatWasUploadedHere() {
            // The edit form of an item with a stored thumbnail leaves it alone.
            open("42")
            closeForm()
            compare(Account.fileDeletes, [])
            // A new thumbnail uploaded in the add form goes when the form closes.
            Account.answerUploadsAtOnce(true)
            open()
            find("thumbnailUpload").controller.pickFile(Account.makeImage("shot.png", "#4D96FF"))
            tryCompare(find("thumbnailUpload"), "status", FileStatus.Uploaded)
            const stored = find("thumbnailUpload").controller.data.uploadedUrl
            closeForm()
            compare(Account.fileDeletes.length, 1)
            compare(Account.fileDeletes[0][0], "items")
            compare(Account.fileDeletes[0][1], stored)
        }

        // The wheel over the fields scrolls them, down to the pin and back,
        // and only over them: the wheel over the link field moves nothing.
        function test_wheelScrollsTheFields() {
            open()
            const fields = find("itemFormFields")
            verify(fields.contentHeight > fields.height)
            compare(fields.contentY, 0)
            mouseWheel(urlInput(), 20, 10, 0, -120)
            compare(fields.contentY, 0)
            for (let i = 0; i < 40 && !fields.atYEnd; ++i)
                mouseWheel(fields, fields.width / 2, fields.height - 10, 0, -120)
                mouseWheel(fields, fields.width / 2, fields.height - 10, 0, -120)
            verify(fields.atYEnd)
            const pin = find("pinToggle")
            const pinY = pin.mapToItem(fields, 0, 0).y
            verify(pinY >= 0 && pinY + pin.height <= fields.height)
            for (let i = 0; i < 40 && !fields.atYBeginning; ++i)
                mouseWheel(fields, fields.width / 2, 10, 0, 120)
            verify(fields.atYBeginning)
            closeForm()
        }

        // Tab walks the fields in order, each one scrolled into view as it
        // takes the focus (the description passes Tab on rather than typing it).
        function test_tabScrollsTheFocusedFieldIntoView() {
            open()
            const fields = find("itemFormFields")
            const title = find("itemTitleField")
            title.field.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            const description = find("itemDescriptionField")
            tryVerify(() => description.area.activeFocus)
            keyClick(Qt.Key_Tab)
            compare(description.text, "")
            const platform = find("itemPlatformField")
            tryVerify(() => platform.field.activeFocus)
            let focused = root.Window.window.activeFocusItem
            while (focused && focused.objectName !== "pinSwitch") {
                keyClick(Qt.Key_Tab)
                focused = root.Window.window.activeFocusItem
                const y = focused.mapToItem(fields, 0, 0).y
                verify(y >= 0 && y + focused.height <= fields.height,
                       "shown while focused: " + focused + " at " + y)
                if (focused.objectName === "saveItemButton")
                    break
            }
            compare(focused.objectName, "pinSwitch")
            verify(fields.contentY > 0)
            closeForm()
        }

        // Escape closes the form as its close button does, from a field or
        // from the form itself: nothing saved, the image uploaded here removed.
        function test_escapeClosesLikeTheCloseButton_data() {
            return [{ tag: "from the link field", itemId: undefined },
                    { tag: "edit form", itemId: "42" }]
        }
        function test_escapeClosesLikeTheCloseButton(data) {
            Account.answerUploadsAtOnce(true)
            open(data.itemId)
            if (data.itemId === undefined)
                tryVerify(() => urlInput().field.activeFocus)
            find("thumbnailUpload").controller.pickFile(Account.makeImage("esc.png", "#4D96FF"))
            tryCompare(find("thumbnailUpload"), "status", FileStatus.Uploaded)
            const stored = find("thumbnailUpload").controller.data.uploadedUrl
            keyClick(Qt.Key_Escape)
            tryCompare(test, "closedWith", undefined)
            tryVerify(() => find("itemFormTitle") === null)
            compare(Account.fileDeletes.length, 1)
            compare(Account.fileDeletes[0][1], stored)
            compare(JSON.parse(Library.backendRowsJson()).length, 1)
            compare(Library.updates.length, 0)
        }

        // Saving never waits on the backend: a save it refuses closes the
        // form like any other, and the change waits with its error.
        function test_aSaveTheBackendRefusesWaitsWithItsError() {
            Library.failChanges(true)
            open()
            urlInput().text = "https://example.com/x"
            find("itemTitleField").text = "Mine"
            save()
            tryCompare(test, "closedWith", true)
            tryVerify(() => Items.items.count === 2)
            Library.send()
            compare(Outbox.refused.length, 1)
            compare(Outbox.refused[0].label, "Mine")
            compare(Outbox.refused[0].error, "Database error: scripted")
        }
    }
}
