import QtQuick
import QtQuick.Window
import QtTest
import Brinka.Test
import Brinka.Core
import Brinka.App

// Not a test: renders every page, dialog, toast and the overlay for looking,
// at two sizes, in both themes and both languages (scripts/screenshots).
TestCase {
    id: testCase
    name: "Screenshots"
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
                forceUpdateRequired: false
            }
        }
    }

    function shoot(win, name, size, theme, lang) {
        const path = TestSupport.screenshotDir + "/" + name + "_" + size + "_" + theme + "_" + lang + ".png"
        verify(TestSupport.saveWindow(win, path), path)
    }

    function test_render() {
        if (TestSupport.screenshotDir === "")
            skip("BRINKA_SCREENSHOT_DIR is not set")
        const sizes = [{ w: 1280, h: 800 }, { w: 390, h: 844 }]
        const dialogs = [["delete", DialogType.Delete], ["logout", DialogType.Logout],
                         ["success", DialogType.Success], ["error", DialogType.Error],
                         ["warning", DialogType.Warning]]
        const toasts = [["success", ToastType.Success], ["warning", ToastType.Warning],
                        ["error", ToastType.Error]]
        for (const lang of ["en", "ar"]) {
            LanguageManager.changeAppLang(lang)
            for (const theme of ["light", "dark"]) {
                ThemeCubit.updateTheme(theme === "light" ? 1 : 2)
                for (const s of sizes) {
                    const size = s.w + "x" + s.h
                    const win = createTemporaryObject(windowComponent, testCase, { width: s.w, height: s.h })
                    waitForRendering(win.contentItem)
                    wait(700)

                    TestSupport.setPreference("firstLaunch", undefined)
                    TestSupport.setSignedIn(false)
                    AppRouter.start("/onboarding")
                    wait(2300)
                    shoot(win, "onboarding", size, theme, lang)

                    TestSupport.setPreference("firstLaunch", false)
                    AppRouter.go("/login")
                    wait(1700)
                    shoot(win, "login", size, theme, lang)
                    AppRouter.push("/register")
                    wait(1900)
                    shoot(win, "register", size, theme, lang)

                    TestSupport.setSignedIn(true, "Layla Haddad", "layla@example.com")
                    TestSupport.clearProfile()
                    AppRouter.refresh()
                    wait(700)
                    shoot(win, "home", size, theme, lang)

                    for (const d of dialogs) {
                        Dialogs.showAlertDialog(d[1])
                        wait(500)
                        shoot(win, "dialog-" + d[0], size, theme, lang)
                        keyClick(Qt.Key_Escape)
                        wait(300)
                    }
                    for (const t of toasts) {
                        Dialogs.showCustomToast(t[0] === "error" ? "Could not reach the server." : "Saved to your library", t[1])
                        wait(700)
                        shoot(win, "toast-" + t[0], size, theme, lang)
                        wait(3900)
                    }
                    win.shell.forceUpdateRequired = true
                    wait(500)
                    shoot(win, "overlay", size, theme, lang)
                    win.shell.forceUpdateRequired = false
                    TestSupport.setSignedIn(false)
                    win.destroy()
                    wait(50)
                }
            }
        }
        LanguageManager.changeAppLang("en")
    }
}
