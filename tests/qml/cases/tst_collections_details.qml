import QtQuick
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.App

// The collection page over the app shell and the real state holders: it
// narrows the items list while shown, follows its collection's events,
// leaves when its collection is deleted and gives the list back on close.
Item {
    id: root
    width: 1280
    height: 800

    AppShell {
        id: shell
        anchors.fill: parent
    }

    // The home page reloads the items list whenever its filter changes.
    Connections {
        target: Items
        function onFilterChanged() {
            Items.init()
        }
    }

    BrinkaTestCase {
        id: tc
        name: "CollectionDetails"
        when: windowShown

        property Item closingPage: null

        function page() {
            return shell.stackView.currentItem
        }
        function openPage(id) {
            AppRouter.push(AppRouter.collectionDetailsRoute(id))
            tryVerify(() => page() && page().route && page().route.name === "/collection_details/:id"
                      && Number(page().route.id) === id)
            tryVerify(() => page().hasCollection)
            tryCompare(shell.stackView, "busy", false)
        }
        function item(id, title, parentId) {
            return { id: id, url: "https://example.com/" + id, title: title, collection: { id: parentId, name: "c" + parentId },
                     created_at: "2024-05-01T10:00:00Z", updated_at: "2024-05-01T10:00:00Z" }
        }

        function init() {
            Dialogs.host = shell
            TestSupport.setPreference("firstLaunch", false)
            TestSupport.setSignedIn(true, "Ann Lee", "ann@example.com")
            // Items first: replacing them empties the whole local mirror.
            Library.setItems([item("a", "Kyoto", 1), item("b", "Osaka", 1), item("c", "Soup", 2)])
            Library.setCollections([
                { id: 1, name: "Trips", position: 1, icon: "✈️", breadcrumb: ["Trips"] },
                { id: 2, name: "Recipes", position: 2 },
                { id: 11, name: "Japan", position: 1, parent: { id: 1, name: "Trips" } }
            ])
            Library.startLibrary()
            Collections.getCollections()
            tryVerify(() => Collections.rootCollections.count === 2)
            Collections.setCollectionOfInterest(null)
            AppRouter.start("/home")
            tryCompare(AppRouter, "stack", ["/home"])
            // The home page has loaded the library before a collection opens.
            tryVerify(() => shell.stackView.currentItem && shell.stackView.currentItem.logic
                            && shell.stackView.currentItem.logic.libraryStarted)
            tryCompare(shell.stackView, "busy", false)
        }

        function test_opensNarrowedAndGivesTheListBack() {
            openPage(1)
            compare(Items.parentId, 1)
            compare(Items.itemCategory, ItemCategory.None)
            compare(findByName(page(), "detailsName").text, "Trips")
            tryCompare(findByName(page(), "detailsItemCount"), "text", "2  " + Tr.t("items"))
            compare(findByName(page(), "subCollectionChips").children.length - 1, 1)
            mouseClick(findByName(page(), "detailsBackButton"))
            tryCompare(AppRouter, "stack", ["/home"])
            tryCompare(Items, "itemCategory", ItemCategory.All)
            compare(Items.parentId, undefined)
            verify(!Collections.collectionOfInterest.valid)
        }

        function test_closingKeepsAnotherChoice() {
            openPage(1)
            // Another collection was chosen elsewhere meanwhile.
            Collections.setCollectionOfInterest(Collections.rootCollections.get(1))
            Items.openCollection(2)
            closingPage = page()
            AppRouter.pop()
            tryCompare(AppRouter, "stack", ["/home"])
            // The page gives the list back as it is destroyed.
            tryVerify(() => closingPage === null, 5000, "the closed page is still there")
            compare(Items.parentId, 2)
            compare(Collections.collectionOfInterest.collectionId, 2)
            Collections.setCollectionOfInterest(null)
        }

        function test_leavesWhenItsCollectionIsDeleted() {
            openPage(1)
            // Another collection's deletion only reloads it.
            const deleted = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'deletedCollectionIdChanged' }", tc)
            deleted.target = Collections
            Collections.deleteCollection(2)
            // The page decides as the deletion is published.
            tryCompare(deleted, "count", 1)
            compare(AppRouter.stack.length, 2)
            Collections.deleteCollection(1)
            tryCompare(AppRouter, "stack", ["/home"])
            tryCompare(Items, "itemCategory", ItemCategory.All)
        }

        function test_followsItsEvents() {
            openPage(1)
            // A new sub-collection through the page's own field: the field
            // closes and the chip appears.
            findByName(page(), "detailsActions").runAction("add_child")
            let field = null
            tryVerify(() => (field = findByName(page(), "detailsSubCollectionField")) !== null)
            Library.answerAdd({ id: 12, name: "kyoto", position: 2, parent: { id: 1, name: "Trips" } })
            for (const ch of "kyoto")
                keyClick(ch)
            keyClick(Qt.Key_Return)
            tryVerify(() => findByName(page(), "detailsSubCollectionField") === null)
            tryCompare(Collections.collectionOfInterestChildren, "count", 2)
            // A rename of the collection shows in the header.
            Library.answerEdit({ id: 1, name: "Journeys", position: 1, icon: "✈️" })
            Collections.editCollection(1, "Journeys")
            tryCompare(findByName(page(), "detailsName"), "text", "Journeys")
        }

        function test_chipReplacesThePage() {
            openPage(1)
            const chips = findByName(page(), "subCollectionChips")
            let chip = null
            tryVerify(() => (chip = findByName(chips, "subCollectionChip")) !== null)
            mouseClick(chip)
            tryCompare(AppRouter, "stack", ["/home", "/collection_details/11"])
            tryVerify(() => page().hasCollection && page().collectionId === 11)
            tryCompare(Items, "parentId", 11)
            AppRouter.pop()
            tryCompare(AppRouter, "stack", ["/home"])
        }

        // An id neither the device nor the backend knows says so, and
        // leads back to the library.
        function test_unknownIdSaysItIsNotThere() {
            AppRouter.push(AppRouter.collectionDetailsRoute(404))
            tryCompare(shell.stackView, "busy", false)
            tryVerify(() => page().missing)
            verify(!page().hasCollection)
            const message = findByName(page(), "detailsMissing")
            verify(message !== null && message.visible)
            const loading = findByName(page(), "detailsLoading")
            verify(loading === null || !loading.visible)
            mouseClick(findByName(page(), "detailsMissingBack"))
            tryCompare(AppRouter, "stack", ["/home"])
        }
    }
}
