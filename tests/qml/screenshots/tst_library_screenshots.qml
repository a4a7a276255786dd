import QtQuick
import QtQuick.Window
import QtTest
import Brinka.Test
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.App

// Not a test: renders the library (empty and with about forty items, grid,
// list and selection), the details side sheet and the mobile pages, at two
// sizes, in both themes and both languages (scripts/screenshots).
TestCase {
    id: testCase
    name: "LibraryScreenshots"
    when: windowShown

    Component {
        id: windowComponent
        Window {
            property alias shell: shell
            visible: true
            color: AppColors.background
            AppShell {
                id: shell
                anchors.fill: parent
            }
        }
    }

    function shoot(win, name, size, theme, lang) {
        const path = TestSupport.screenshotDir + "/" + name + "_" + size + "_" + theme + "_" + lang + ".png"
        verify(TestSupport.saveWindow(win, path), path)
    }
    function findByName(item, name) {
        if (!item || !item.visible)
            return null
        if (item.objectName === name)
            return item
        let hasContent = false
        for (let i = 0; i < item.children.length; ++i) {
            hasContent = hasContent || item.children[i] === item.contentItem
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        if (item.contentItem && !hasContent && item.contentItem !== item)
            return findByName(item.contentItem, name)
        return null
    }

    readonly property var collections: [
        { id: 1, name: "Recipes", icon: "🍳", position: 1, pinned: true },
        { id: 2, name: "Design", icon: "🎨", position: 2, pinned: true },
        { id: 3, name: "Reading list", icon: "📚", position: 3 },
        { id: 4, name: "Travel", icon: "✈️", position: 4 },
        { id: 5, name: "Weeknight dinners", icon: "🥘", position: 1, parent: { id: 1, name: "Recipes" } },
        { id: 6, name: "Baking", icon: "🥐", position: 2, parent: { id: 1, name: "Recipes" } }
    ]

    function libraryRows() {
        const titles = ["The art of sourdough", "A field guide to typography", "Designing calm interfaces",
                        "كيف تبني عادة القراءة", "Slow travel in Portugal", "Understanding colour contrast",
                        "Weeknight ramen, properly", "The quiet power of white space", "رحلة إلى جبال الأطلس",
                        "Notes on writing clear documentation"]
        const platforms = ["youtube", "instagram", "", "x", "", "linkedin", "tiktok", "", "facebook", ""]
        const palette = [["#F97316", "#FACC15"], ["#6366F1", "#EC4899"], ["#0EA5E9", "#22C55E"],
                         ["#14B8A6", "#0F766E"], ["#A855F7", "#6366F1"]]
        const rows = []
        for (let i = 1; i <= 40; ++i) {
            const t = titles[i % titles.length]
            const c = collections[i % 4]
            const colours = palette[i % palette.length]
            const row = {
                id: String(i), title: i % 9 === 0 ? null : t,
                url: "https://example.com/articles/" + i,
                description: "A saved page about " + t.toLowerCase() + ".",
                created_at: "2030-0" + (1 + i % 9) + "-1" + (i % 10) + "T09:30:00Z",
                updated_at: "2030-0" + (1 + i % 9) + "-1" + (i % 10) + "T11:45:00Z",
                is_pinned: i % 7 === 0,
                tags: i % 3 === 0 ? ["reading", "later"] : (i % 3 === 1 ? ["design"] : []),
                thumbnail_url: i % 5 === 4 ? null
                              : TestSupport.makeImage(TestSupport.waitingImagesDir + "/" + i + ".png",
                                                      colours[0], colours[1])
            }
            if (platforms[i % platforms.length] !== "")
                row.platform = platforms[i % platforms.length]
            if (i % 4 !== 0)
                row.collection = { id: c.id, name: c.name, icon: c.icon }
            rows.push(row)
        }
        return rows
    }

    function test_render() {
        if (TestSupport.screenshotDir === "")
            skip("BRINKA_SCREENSHOT_DIR is not set")
        const rows = libraryRows()
        const sizes = [{ w: 1280, h: 800 }, { w: 390, h: 844 }]
        TestSupport.setPreference("firstLaunch", false)
        TestSupport.setSignedIn(true, "Layla Haddad", "layla@example.com")
        TestSupport.registerProfile("Layla Haddad", "layla@example.com")
        for (const lang of ["en", "ar"]) {
            LanguageManager.changeAppLang(lang)
            for (const theme of ["light", "dark"]) {
                ThemeCubit.updateTheme(theme === "light" ? 1 : 2)
                for (const s of sizes) {
                    const size = s.w + "x" + s.h
                    const mobile = s.w < 900
                    Library.setItems([])
                    Library.setCollections(collections, collections.filter(c => c.pinned))
                    Collections.getCollections()
                    Collections.getPinnedCollections()
                    const win = createTemporaryObject(windowComponent, testCase, { width: s.w, height: s.h })
                    Dialogs.host = win.shell
                    waitForRendering(win.contentItem)
                    AppRouter.start("/home")
                    wait(900)
                    shoot(win, mobile ? "home-collections" : "home-empty", size, theme, lang)
                    if (mobile) {
                        mouseClick(findByName(win.contentItem, "navEntry_library"))
                        wait(400)
                        shoot(win, "home-empty", size, theme, lang)
                        mouseClick(findByName(win.contentItem, "navEntry_shared"))
                        wait(400)
                        shoot(win, "mobile-shared", size, theme, lang)
                        mouseClick(findByName(win.contentItem, "navEntry_library"))
                    }

                    Library.setItems(rows)
                    Library.setCollections(collections, collections.filter(c => c.pinned))
                    Items.refresh()
                    tryCompare(Items.items, "count", rows.length, 5000)
                    wait(900)
                    shoot(win, "home-grid", size, theme, lang)

                    const view = findByName(win.contentItem, mobile ? "libraryItems" : "desktopItems")
                    view.selection.select("2")
                    view.selection.toggle("3")
                    view.selection.toggle("5")
                    wait(400)
                    shoot(win, "home-selection", size, theme, lang)
                    view.selection.clear()

                    mouseClick(findByName(win.contentItem, mobile ? "listTab" : "listTab"))
                    wait(500)
                    shoot(win, "home-list", size, theme, lang)
                    mouseClick(findByName(win.contentItem, "gridTab"))

                    if (mobile) {
                        mouseClick(findByName(win.contentItem, "librarySearchButton"))
                        wait(500)
                        shoot(win, "mobile-library-search", size, theme, lang)
                    }

                    view.showItemDetailsSideSheet("3")
                    wait(700)
                    shoot(win, "side-sheet", size, theme, lang)
                }
            }
        }
        ThemeCubit.updateTheme(1)
        LanguageManager.changeAppLang("en")
    }
}
