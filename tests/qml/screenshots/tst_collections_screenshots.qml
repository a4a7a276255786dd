import QtQuick
import QtQuick.Window
import QtTest
import Brinka.Test
import Brinka.Core
import Brinka.Collections
import Brinka.App

// Not a test: renders the collection views for looking, at two sizes, in
// both themes and both languages (scripts/screenshots).
TestCase {
    id: testCase
    name: "CollectionsScreenshots"
    when: windowShown

    readonly property var rows: [
        { id: 1, name: "Reading list", position: 1, icon: "📚", pinned: true },
        { id: 2, name: "Travel", position: 2, icon: "✈️", pinned: true },
        { id: 3, name: "Recipes", position: 3, icon: "🍜" },
        { id: 4, name: "Design inspiration", position: 4 },
        { id: 5, name: "Work", position: 5, icon: "💼" },
        { id: 21, name: "Japan", position: 1, icon: "🗾", parent: { id: 2, name: "Travel" }, breadcrumb: ["Travel", "Japan"] },
        { id: 22, name: "Italy", position: 2, parent: { id: 2, name: "Travel" }, breadcrumb: ["Travel", "Italy"] },
        { id: 23, name: "Packing lists", position: 3, pinned: true, parent: { id: 2, name: "Travel" }, breadcrumb: ["Travel", "Packing lists"] },
        { id: 211, name: "Kyoto temples", position: 1, parent: { id: 21, name: "Japan" }, breadcrumb: ["Travel", "Japan", "Kyoto temples"] },
        { id: 212, name: "Tokyo food", position: 2, parent: { id: 21, name: "Japan" }, breadcrumb: ["Travel", "Japan", "Tokyo food"] },
        { id: 31, name: "Soups", position: 1, parent: { id: 3, name: "Recipes" } }
    ]
    readonly property var pinnedRows: [rows[0], rows[1], rows[7]]

    Component {
        id: windowComponent
        Window {
            id: win
            property alias shell: shell
            property alias stage: stage
            property alias tree: tree
            property alias page: page
            visible: true
            color: AppColors.background
            AppShell {
                id: shell
                anchors.fill: parent
            }
            // The tree as the sidebar shows it, beside the pinned strip and the
            // breadcrumb; or the mobile collections page.
            Rectangle {
                id: stage
                anchors.fill: parent
                visible: false
                color: AppColors.background
                LayoutMirroring.enabled: LanguageManager.isAr
                LayoutMirroring.childrenInherit: true
                readonly property bool mobile: win.width < 900
                NestedCollectionsController { id: treeController }
                NestedCollectionsController { id: pageController }
                Rectangle {
                    id: sidebar
                    visible: !stage.mobile
                    width: 320
                    height: parent.height
                    anchors.left: parent.left
                    color: AppColors.sidebar
                    NestedCollections {
                        id: tree
                        x: 12
                        y: 20
                        width: parent.width - 24
                        height: parent.height - 40
                        controller: treeController
                        mobileLayout: false
                    }
                }
                Column {
                    visible: !stage.mobile
                    anchors.left: sidebar.right
                    anchors.right: parent.right
                    anchors.margins: 24
                    y: 24
                    spacing: 16
                    PinnedCollectionsList { width: parent.width; mobileLayout: false }
                    CollectionsBreadcrumb {}
                    Row {
                        spacing: 12
                        PinnedContainer {}
                        SelectCollectionWidget { width: 280; selected: Collections.rootCollections.get(1) }
                        SelectCollectionWidget { width: 280 }
                    }
                }
                CollectionsPage {
                    id: page
                    visible: stage.mobile
                    anchors.fill: parent
                    controller: pageController
                }
            }
        }
    }

    function shoot(win, name, size, theme, lang) {
        const path = TestSupport.screenshotDir + "/" + name + "_" + size + "_" + theme + "_" + lang + ".png"
        verify(TestSupport.saveWindow(win, path), path)
    }
    function expandTravel(tree) {
        tryVerify(() => tree.rows.rowAt(1) !== null)
        const travel = tree.rows.rowAt(1)
        travel.expand()
        tryCompare(travel.childrenModel, "count", 3)
        wait(100)
        const japan = findChildRows(travel).rowAt(travel.childrenModel.indexOfId(21))
        japan.expand()
        tryCompare(japan.childrenModel, "count", 2)
    }
    function findChildRows(item) {
        if (!item)
            return null
        if (item.objectName === "childRows")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findChildRows(item.children[i])
            if (found)
                return found
        }
        return null
    }

    Component {
        id: editComponent
        EditCollectionDialog {}
    }

    function test_render() {
        if (TestSupport.screenshotDir === "")
            skip("BRINKA_SCREENSHOT_DIR is not set")
        TestSupport.setPreference("firstLaunch", false)
        TestSupport.setSignedIn(true, "Layla Haddad", "layla@example.com")
        Library.setItems([])
        Library.setCollections(rows, pinnedRows)
        Library.startLibrary()
        Collections.getCollections()
        Collections.getPinnedCollections()
        const sizes = [{ w: 1280, h: 800 }, { w: 390, h: 844 }]
        for (const lang of ["en", "ar"]) {
            LanguageManager.changeAppLang(lang)
            for (const theme of ["light", "dark"]) {
                ThemeCubit.updateTheme(theme === "light" ? 1 : 2)
                for (const s of sizes) {
                    const size = s.w + "x" + s.h
                    const win = createTemporaryObject(windowComponent, testCase, { width: s.w, height: s.h })
                    waitForRendering(win.contentItem)
                    AppRouter.start("/home")
                    wait(300)

                    win.stage.visible = true
                    const tree = s.w < 900 ? win.page.tree : win.tree
                    tryCompare(Collections, "getCollectionsStatus", UiStatus.Success)
                    expandTravel(tree)
                    Collections.setCollectionOfInterest(Collections.rootCollections.get(Collections.rootCollections.indexOfId(2)))
                    wait(500)
                    shoot(win, s.w < 900 ? "collections-page" : "collections-tree", size, theme, lang)

                    Dialogs.showCustomDialog(Qt.createComponent("qrc:/Brinka/App/modules/collections/view/NestedCollectionsDialog.qml"),
                                             {}, { borderRadius: 16 })
                    wait(600)
                    shoot(win, "collections-picker", size, theme, lang)
                    keyClick(Qt.Key_Escape)
                    wait(300)

                    Dialogs.showCustomDialog(editComponent, { collection: Collections.rootCollections.get(1) },
                                             { blurBarrier: true, borderRadius: 8 })
                    wait(400)
                    shoot(win, "collections-edit", size, theme, lang)
                    EmojiCatalog.remember("🗾")
                    let sheetOpener = null
                    const find = function(item) {
                        if (item.objectName === "emojiButton")
                            sheetOpener = item
                        for (let i = 0; i < item.children.length; ++i)
                            find(item.children[i])
                    }
                    find(win.contentItem)
                    mouseClick(sheetOpener)
                    wait(500)
                    shoot(win, "collections-edit-emoji", size, theme, lang)
                    keyClick(Qt.Key_Escape)
                    wait(250)
                    keyClick(Qt.Key_Escape)
                    wait(300)

                    win.stage.visible = false
                    Collections.setCollectionOfInterest(null)
                    AppRouter.push(AppRouter.collectionDetailsRoute(2))
                    wait(700)
                    shoot(win, "collection-details", size, theme, lang)
                    AppRouter.pop()
                    wait(300)
                    win.destroy()
                    wait(50)
                }
            }
        }
        LanguageManager.changeAppLang("en")
        ThemeCubit.updateTheme(1)
    }
}
