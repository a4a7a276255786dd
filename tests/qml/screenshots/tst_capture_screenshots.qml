import QtQuick
import QtQuick.Window
import QtTest
import Brinka.Test
import Brinka.Core
import Brinka.Items
import Brinka.App

// Not a test: renders quick add, the item form, the profile page and the
// profile menu at two sizes, in both themes and both languages
// (scripts/screenshots).
TestCase {
    id: testCase
    name: "CaptureScreenshots"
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

    function test_render() {
        if (TestSupport.screenshotDir === "")
            skip("BRINKA_SCREENSHOT_DIR is not set")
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
                    Library.setItems([])
                    AppRouter.start("/home")
                    const win = createTemporaryObject(windowComponent, testCase, { width: s.w, height: s.h })
                    Dialogs.host = win.shell
                    Account.setProfile("Layla Haddad", "layla@example.com", 22.5, 50)
                    waitForRendering(win.contentItem)
                    wait(700)

                    ItemDialogs.showQuickAddItemDialog(null)
                    wait(700)
                    shoot(win, "quick-add", size, theme, lang)
                    keyClick(Qt.Key_Escape)
                    wait(400)

                    ItemDialogs.showManualAddItemDialog()
                    wait(700)
                    shoot(win, "item-form-add", size, theme, lang)
                    // The form closes only through its own close button.
                    const close = findByName(win.contentItem, "closeItemFormButton")
                    if (close)
                        mouseClick(close)
                    wait(400)

                    AppRouter.push("/profile")
                    wait(900)
                    shoot(win, "profile", size, theme, lang)
                    const settingsTab = findByName(win.contentItem, "profileTab_settings")
                    if (settingsTab) {
                        mouseClick(settingsTab)
                        wait(500)
                        shoot(win, "profile-settings", size, theme, lang)
                    }
                    AppRouter.pop()
                    wait(700)

                    const menu = findByName(win.contentItem, "profileMenuButton")
                    if (menu) {
                        mouseClick(menu)
                        wait(500)
                        shoot(win, "profile-menu", size, theme, lang)
                        keyClick(Qt.Key_Escape)
                        wait(300)
                    }
                }
            }
        }
        ThemeCubit.updateTheme(1)
        LanguageManager.changeAppLang("en")
    }
}
