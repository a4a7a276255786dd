import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.App

// Quick add: the clipboard pre-fill, links it refuses, the collection it
// files into, closing once on success (offline too), and the error step
// with its retry.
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
        name: "QuickAdd"
        when: windowShown

        property var closedWith: "open"

        function findDialog() {
            return findByName(root.Overlay.overlay, "quickAddTitle")
        }
        function dialogRoot() {
            return findByName(root.Overlay.overlay, "quickAddDialog")
        }
        function open(collection) {
            closedWith = "open"
            ItemDialogs.showQuickAddItemDialog(collection).then(value => test.closedWith = value)
            waitForRest(waitFor(() => findDialog()))
            return dialogRoot()
        }
        function urlField() {
            return findByName(root.Overlay.overlay, "quickAddUrlField")
        }
        function press(name) {
            mouseClick(findByName(root.Overlay.overlay, name))
        }
        function closeByBarrier() {
            mouseClick(root.Overlay.overlay, 5, 5)
            tryVerify(() => findDialog() === null)
        }
        function toastsWith(message) {
            return shell.toastHost.toasts.filter(t => t.message === message).length
        }
        function shoot(name) {
            saveScreenshot(root.Window.window, "quick_add_" + name)
        }

        function initTestCase() {
            Dialogs.host = shell
            Library.setCollections([{ id: 7, name: "Reading", icon: "📚", position: 1 },
                                    { id: 8, name: "Recipes", icon: "🍲", position: 2 }])
            Collections.getCollections()
            tryVerify(() => Collections.rootCollections.rowCount() === 2)
        }
        function init() {
            Library.setItems([])
            Library.startLibrary()
            Library.failChanges(false)
            Library.failExtraction(false)
            Library.holdExtraction(false)
            Library.clearCalls()
            Collections.setCollectionOfInterest(undefined)
            TestSupport.setClipboard("")
        }

        function cleanup() {
            // A failed test leaves no dialog behind for the next one.
            const dialog = dialogRoot()
            if (dialog) {
                dialog.closeRequested(undefined)
                tryVerify(() => dialogRoot() === null)
            }
        }

        function test_clipboardPrefill_data() {
            return [{ tag: "web address", clipboard: "  https://example.com/post \n", field: "https://example.com/post" },
                    { tag: "plain http", clipboard: "http://example.com", field: "http://example.com" },
                    { tag: "other text", clipboard: "remember the milk", field: "" },
                    { tag: "host without scheme", clipboard: "example.com", field: "" }]
        }
        function test_clipboardPrefill(data) {
            TestSupport.setClipboard(data.clipboard)
            open(null)
            compare(urlField().text, data.field)
            verify(urlField().field.activeFocus)
            // Typing replaces a pre-filled address instead of running on after it.
            keyClick(Qt.Key_X)
            compare(urlField().text, "x")
            closeByBarrier()
        }

        function test_refusesWhatIsNoLinkAndSaysWhy_data() {
            return [{ tag: "empty", text: "", error: "url_is_required" },
                    { tag: "bare word", text: "bookmark", error: "enter_valid_url" },
                    { tag: "words", text: "not a url", error: "enter_valid_url" }]
        }
        function test_refusesWhatIsNoLinkAndSaysWhy(data) {
            const dialog = open(null)
            urlField().text = data.text
            press("extractSaveButton")
            // An accepted link publishes its loading state in the press itself.
            compare(Library.extractedUrls, [])
            compare(Items.postItemStatus, UiStatus.Initial)
            compare(dialog.step, 0)
            verify(findDialog() !== null)
            compare(urlField().errorText, Tr.t(data.error))
            // Editing the link takes the message away.
            urlField().field.forceActiveFocus()
            keyClick(Qt.Key_A)
            compare(urlField().errorText, "")
            closeByBarrier()
        }

        function test_aHostWithoutASchemeIsSavedOverHttps() {
            open(null)
            urlField().text = "example.com/page"
            press("extractSaveButton")
            tryCompare(Library, "extractedUrls", ["https://example.com/page"])
            tryVerify(() => findDialog() === null)
        }

        function test_savesIntoTheGivenCollectionAndClosesOnce() {
            const reading = Collections.rootCollections.get(Collections.rootCollections.indexOfId(7))
            const dialog = open(reading)
            compare(dialog.selectedCollection.collectionId, 7)
            urlField().text = "  https://example.com/story  "
            const toastsBefore = toastsWith(Tr.t("item_saved"))
            press("extractSaveButton")
            tryCompare(test, "closedWith", true)
            compare(Library.extractedUrls, ["https://example.com/story"])
            const rows = JSON.parse(Library.backendRowsJson())
            compare(rows.length, 1)
            compare(rows[0].parent_id, 7)
            compare(rows[0].url, "https://example.com/story")
            tryVerify(() => toastsWith(Tr.t("item_saved")) === toastsBefore + 1)
            // Later outcomes of the state holder do not toast again.
            Items.resetPostStatus()
            Items.togglePinItem(rows[0].id)
            // The dialog's handler runs as the outcome is published.
            tryCompare(Items, "postItemStatus", UiStatus.Success)
            compare(toastsWith(Tr.t("item_saved")), toastsBefore + 1)
        }

        // Offline the link is saved on this device at once, like online;
        // the backend gets it once it can be reached.
        function test_savesOfflineAndSendsLater() {
            TestSupport.setConnected(false)
            Library.setUnreachable(true)
            open(null)
            urlField().text = "https://example.com/later"
            // The toast says where the link is: on this device, for now.
            const toastsBefore = toastsWith(Tr.t("item_saved_offline"))
            press("extractSaveButton")
            tryCompare(test, "closedWith", true)
            tryVerify(() => toastsWith(Tr.t("item_saved_offline")) === toastsBefore + 1)
            tryCompare(Items.items, "count", 1)
            compare(Outbox.waiting, 1)
            compare(JSON.parse(Library.backendRowsJson()), [])
            TestSupport.setConnected(true)
            Library.setUnreachable(false)
            Library.send()
            compare(Outbox.waiting, 0)
            compare(JSON.parse(Library.backendRowsJson())[0].url, "https://example.com/later")
        }

        function test_collectionOfInterestIsPreselected() {
            Collections.setCollectionOfInterest(Collections.rootCollections.get(Collections.rootCollections.indexOfId(8)))
            const dialog = open(null)
            compare(dialog.selectedCollection.collectionId, 8)
            closeByBarrier()
        }

        function test_errorStepAndTryAgain() {
            TestSupport.setClipboard("https://example.com/fails")
            const dialog = open(null)
            shoot("url_" + (AppColors.isDark ? "dark" : "light"))
            Library.holdExtraction(true)
            Library.failExtraction(true)
            press("extractSaveButton")
            tryCompare(dialog, "step", 1)
            tryVerify(() => findByName(root.Overlay.overlay, "analyzingStep") !== null)
            shoot("analyzing")
            Library.holdExtraction(false)
            tryCompare(dialog, "step", 2)
            tryVerify(() => findByName(root.Overlay.overlay, "quickAddError") !== null)
            shoot("error")
            // "Try Again" goes back with the link kept; a second failure shows the error again.
            press("retryButton")
            tryCompare(dialog, "step", 0)
            tryVerify(() => urlField() !== null)
            compare(urlField().text, "https://example.com/fails")
            compare(test.closedWith, "open")
            press("extractSaveButton")
            tryCompare(dialog, "step", 2)
            compare(test.closedWith, "open")
            closeByBarrier()
        }

        // A link the library holds: the notice says where and since when;
        // "Save anyway" saves it again, "Open it" closes the dialog and
        // shows the saved item.
        function test_warnsBeforeSavingALinkAgain_data() {
            return [{ tag: "save anyway", button: "saveAnywayButton", closed: true, rows: 2 },
                    { tag: "open it", button: "openDuplicateButton", closed: false, rows: 1 }]
        }
        function test_warnsBeforeSavingALinkAgain(data) {
            Library.setItems([{ id: 41, url: "https://example.com/kept", title: "Kept page",
                                created_at: "2030-03-04T12:00:00Z",
                                collection: { id: 7, name: "Reading", icon: "📚" } }])
            Library.startLibrary()
            const dialog = open(null)
            urlField().text = "HTTPS://example.com/kept/?utm_source=feed"
            press("extractSaveButton")
            tryVerify(() => dialog.duplicates.found)
            const message = waitFor(() => findByName(root.Overlay.overlay, "duplicateMessage"))
            compare(message.text, Tr.t("already_saved_in").arg("Reading").arg(dialog.duplicates.savedOn))
            verify(dialog.duplicates.savedOn !== "")
            compare(Library.extractedUrls, [])
            compare(dialog.step, 0)
            // Pressing save again does not go past the notice.
            press("extractSaveButton")
            compare(Library.extractedUrls, [])

            press(data.button)
            tryCompare(test, "closedWith", data.closed)
            compare(JSON.parse(Library.backendRowsJson()).length, data.rows)
            if (data.closed) {
                compare(Library.extractedUrls, ["HTTPS://example.com/kept/?utm_source=feed"])
            } else {
                const panel = waitFor(() => findByName(shell, "sideSheetPanel"))
                verify(panel !== null)
                const sheet = panel.parent
                compare(sheet.itemId, "41")
                mouseClick(findByName(shell, "sideSheetBack"))
                tryVerify(() => findByName(shell, "sideSheetPanel") === null)
            }
        }

        function test_anotherLinkIsSavedWithoutANotice() {
            Library.setItems([{ id: 41, url: "https://example.com/kept", title: "Kept page",
                                created_at: "2030-03-04T12:00:00Z" }])
            Library.startLibrary()
            open(null)
            urlField().text = "https://example.com/kept?page=2"
            press("extractSaveButton")
            tryCompare(test, "closedWith", true)
            compare(Library.extractedUrls, ["https://example.com/kept?page=2"])
        }

        function test_sizeFollowsTheLayout() {
            const dialog = open(null)
            compare(dialog.implicitWidth, 600)
            verify(dialog.implicitHeight >= 80 && dialog.implicitHeight <= 480)
            closeByBarrier()
        }
    }
}
