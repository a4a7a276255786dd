import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.App

// The collection dialogs over the app shell: the edit dialog and its emoji
// sheet, the actions menu, the picker and the chooser that opens it.
Item {
    id: root
    width: 1280
    height: 800

    AppShell {
        id: shell
        anchors.fill: parent
    }

    Component {
        id: chooserComponent
        SelectCollectionWidget {
            x: 40
            y: 40
            width: 300
            property var reported: []
            onChosen: (collection) => reported.push(collection.name)
        }
    }
    Component {
        id: editComponent
        EditCollectionDialog { objectName: "editDialog" }
    }
    Component {
        id: actionsComponent
        CollectionActions {
            x: 40
            y: 40
            property int addChildCalls: 0
            onAddChildRequested: addChildCalls++
        }
    }

    BrinkaTestCase {
        id: tc
        name: "CollectionsDialogs"
        when: windowShown

        property var answer: "none"

        function overlayItem(name) {
            let found = null
            tryVerify(() => (found = findByName(root.Overlay.overlay, name)) !== null, 3000, name)
            return found
        }
        // Waits until the dialog holding the part called `name` has come in.
        function settled(name) {
            return waitForDialogItem(root.Overlay.overlay, name)
        }
        // The dialogs, menus and their barriers in the window's overlay.
        function dialogsOpen() {
            return Array.from(root.Overlay.overlay.children).filter(c => c.visible && c !== shell.toastHost
                                                                   && c.objectName !== "forceUpdateOverlay").length
        }
        function openEditDialog(collection) {
            answer = "none"
            Dialogs.showCustomDialog(editComponent, { collection: collection },
                                     { blurBarrier: true }).then(v => answer = v)
            settled("collectionNameField")
        }
        function valueOf(id) {
            const model = Collections.rootCollections
            return model.get(model.indexOfId(id))
        }

        function init() {
            Dialogs.host = shell
            Library.setCollections([
                { id: 1, name: "Trips", position: 1, icon: "✈️" },
                { id: 2, name: "Recipes", position: 2, pinned: true },
                { id: 21, name: "Soups", position: 1, parent: { id: 2, name: "Recipes" } }
            ])
            Library.clearCalls()
            Collections.getCollections()
            tryVerify(() => Collections.rootCollections.count === 2 && Collections.getCollectionsStatus === UiStatus.Success)
        }
        function cleanup() {
            keyClick(Qt.Key_Escape)
            tryVerify(() => dialogsOpen() === 0, 5000, "a dialog is left open")
        }

        function test_editDialogRefusesABlankName() {
            openEditDialog(valueOf(1))
            const name = overlayItem("collectionNameField")
            compare(name.text, "Trips")
            const closing = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'closeRequested' }", tc)
            closing.target = overlayItem("editDialog")
            name.text = "   "
            mouseClick(overlayItem("editSaveButton"))
            // The dialog answers a press at once: it asked for no close.
            compare(closing.count, 0)
            compare(answer, "none")
            verify(overlayItem("editSaveButton").visible)
            name.text = "  Holidays  "
            mouseClick(overlayItem("editSaveButton"))
            tryVerify(() => answer !== "none")
            compare(answer.name, "Holidays")
            compare(answer.icon, "✈️")
        }

        function test_emojiSheetPicksAndRemembers() {
            openEditDialog(valueOf(2))
            mouseClick(overlayItem("emojiButton"))
            const sheet = overlayItem("editDialog").emojiSheet
            tryCompare(sheet, "opened", true)
            compare(sheet.height, 300)
            mouseClick(overlayItem("emojiSearch"))
            for (const ch of "soup")
                keyClick(ch)
            // "soup" is no emoji name here: nothing found; "noodles" is.
            tryVerify(() => findByName(root.Overlay.overlay, "emoji_🍜") === null)
            overlayItem("emojiSearch").text = "noodles"
            mouseClick(overlayItem("emoji_🍜"))
            tryCompare(sheet, "visible", false)
            compare(overlayItem("chosenEmoji").text, "🍜")
            compare(EmojiCatalog.recent[0], "🍜")
            mouseClick(overlayItem("editSaveButton"))
            tryVerify(() => answer !== "none")
            compare(answer.name, "Recipes")
            compare(answer.icon, "🍜")
        }

        function test_cancelClosesWithNothing() {
            openEditDialog(valueOf(1))
            mouseClick(overlayItem("editCancelButton"))
            tryVerify(() => answer !== "none")
            compare(answer, undefined)
        }

        function test_actionsMenuEntries_data() {
            return [
                { tag: "pinned reads unpin", id: 2, label: "unpin_collection" },
                { tag: "unpinned reads pin", id: 1, label: "pin_collection" }
            ]
        }
        function test_actionsMenuEntries(data) {
            const actions = createTemporaryObject(actionsComponent, shell, { collection: valueOf(data.id) })
            waitForRendering(actions)
            mouseClick(findByName(actions, "collectionActionsTrigger"))
            const pin = overlayItem("action_pin")
            compare(pin.contentItem.label, Tr.t(data.label))
            mouseClick(overlayItem("action_add_child"))
            compare(actions.addChildCalls, 1)
        }

        // Checking a collection's links says that it started.
        function test_checkLinksSaysSo() {
            const actions = createTemporaryObject(actionsComponent, shell, { collection: valueOf(1) })
            const before = shell.toastHost.count
            actions.runAction("check_links")
            tryCompare(shell.toastHost, "count", before + 1)
            const toast = shell.toastHost.toasts[shell.toastHost.toasts.length - 1]
            compare(toast.message, "Checking the links of “" + valueOf(1).displayName
                    + "”. A link found broken gets a mark on its card.")
        }

        function test_pinTogglesThroughTheStateHolder() {
            Library.answerEdit({ id: 1, name: "Trips", position: 1, icon: "✈️", pinned: true })
            const actions = createTemporaryObject(actionsComponent, shell, { collection: valueOf(1) })
            actions.runAction("pin")
            tryCompare(Collections.editedCollection, "pinned", true)
            // The edited root moves among the pinned ones.
            tryVerify(() => valueOf(1).pinned)
        }

        function test_deleteAsksFirst_data() {
            return [
                { tag: "cancelled", press: "cancelButton", deleted: false },
                { tag: "confirmed", press: "actionButton", deleted: true }
            ]
        }
        function test_deleteAsksFirst(data) {
            const actions = createTemporaryObject(actionsComponent, shell, { collection: valueOf(1) })
            actions.runAction("delete")
            // It says what becomes of the collection's links.
            compare(settled("dialogTitle").text, "Delete “" + valueOf(1).displayName + "”?")
            compare(findByName(root.Overlay.overlay, "dialogMessage").text,
                    "Its sub-collections are deleted with it. The links saved in them stay in your library, under Unsorted.")
            mouseClick(settled(data.press))
            if (data.deleted) {
                tryCompare(Collections.rootCollections, "count", 1)
            } else {
                // The answer has been handled, and any deletion it began has
                // reached the local mirror.
                waitForGone(root.Overlay.overlay, "cancelButton")
                flushPromises()
                Library.settleDatabase()
                compare(Collections.rootCollections.count, 2)
            }
        }

        function test_chooserTakesThePickedCollection() {
            const chooser = createTemporaryObject(chooserComponent, shell)
            waitForRendering(chooser) // a press before the first frame can go astray
            // No collection: Unsorted, as the category tabs call it, with their icon.
            compare(findByName(chooser, "selectedCollectionName").text, "Unsorted")
            compare(findByName(chooser, "selectedCollectionIcon"), null)
            compare(findByName(chooser, "selectedCollectionMark").path, "assets/icons/random.svg")
            mouseClick(findByName(chooser, "selectCollectionArea"))
            const rows = overlayItem("pickerRows")
            tryCompare(rows, "count", 2)
            settled("pickerRows")
            // A sub-collection is chosen like a root.
            const recipes = rows.rowAt(Collections.rootCollections.indexOfId(2))
            mouseClick(findByName(recipes.header, "expandArrow"))
            tryCompare(recipes.childrenModel, "count", 1)
            let soups = null
            tryVerify(() => (soups = findByName(recipes, "childRows")) !== null && soups.rowAt(0) !== null)
            tryCompare(recipes, "progress", 1)
            mouseClick(findByName(soups.rowAt(0).header, "collectionName"))
            tryVerify(() => chooser.reported.length === 1)
            compare(chooser.reported, ["Soups"])
            compare(findByName(chooser, "selectedCollectionName").text, "Soups")
            // A collection without an emoji is a folder, not Unsorted's mark.
            compare(findByName(chooser, "selectedCollectionMark").path, "assets/icons/folder.svg")
            // Closing the picker without a choice changes nothing.
            mouseClick(findByName(chooser, "selectCollectionArea"))
            mouseClick(settled("pickerCloseButton"))
            waitForGone(root.Overlay.overlay, "pickerRows")
            flushPromises() // the picker's answer
            compare(chooser.reported, ["Soups"])
            compare(findByName(chooser, "selectedCollectionName").text, "Soups")
        }

        function test_emptyPickerShowsOneAddField() {
            Library.setCollections([])
            Collections.getCollections()
            // Every load of the collections has settled: a late one of the
            // setup would bring its rows back into the picker.
            tryVerify(() => Collections.rootCollections.count === 0
                      && Collections.getCollectionsStatus === UiStatus.Success)
            Library.settleDatabase()
            tryCompare(Collections.rootCollections, "count", 0)
            const chooser = createTemporaryObject(chooserComponent, shell)
            waitForRendering(chooser) // a press before the first frame can go astray
            mouseClick(findByName(chooser, "selectCollectionArea"))
            verify(settled("emptyCreateButton"))
            mouseClick(overlayItem("pickerNewButton"))
            overlayItem("pickerCollectionField")
            tryVerify(() => findByName(root.Overlay.overlay, "emptyCreateButton") === null)
            let fields = 0
            const count = function(item) {
                if (item.objectName === "pickerCollectionField" || item.objectName === "rootCollectionField")
                    fields++
                for (let i = 0; i < item.children.length; ++i)
                    count(item.children[i])
            }
            count(root.Overlay.overlay)
            compare(fields, 1)
            // A collection created there joins the list.
            Library.answerAdd({ id: 7, name: "first", position: 1 })
            for (const ch of "first")
                keyClick(ch)
            keyClick(Qt.Key_Return)
            tryCompare(overlayItem("pickerRows"), "count", 1)
            mouseClick(overlayItem("pickerCloseButton"))
            waitForGone(root.Overlay.overlay, "pickerRows")
        }
    }
}
