import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Auth
import Brinka.App

// The app shell: the guard deciding what is shown, the onboarding buttons,
// authentication events, the forced-update overlay and the language switch.
Item {
    id: root
    width: 1280
    height: 800

    AppShell {
        id: shell
        anchors.fill: parent
    }
    Component {
        id: mobileOnboarding
        OnboardingGetStartMobile { width: 390; height: 800 }
    }

    BrinkaTestCase {
        name: "Shell"
        when: windowShown

        function currentRoute() {
            return shell.stackView.currentItem ? shell.stackView.currentItem.route.name : ""
        }

        function init() {
            shell.forceUpdateRequired = false
            LanguageManager.changeAppLang("en")
            TestSupport.clearProfile()
            TestSupport.setSignedIn(false)
            TestSupport.setPreference("firstLaunch", undefined)
        }

        function test_firstStartShowsOnboarding_data() {
            return [{ tag: "home", at: "/home" }, { tag: "deep link", at: "/collection_details/5" },
                    { tag: "login", at: "/login" }]
        }
        function test_firstStartShowsOnboarding(data) {
            AppRouter.start(data.at)
            compare(AppRouter.stack, ["/onboarding"])
            tryCompare(shell.stackView, "depth", 1)
            tryVerify(() => currentRoute() === "/onboarding")
            // The quick-add badge names this platform's keys.
            const keys = waitForItem(shell, "quickAddKeys")
            compare(keys.text, Qt.platform.os === "osx" ? "⌘ + Shift + S" : "Ctrl + Shift + S")
        }

        function test_onboardingButtonsLeaveOnboarding_data() {
            return [{ tag: "get started", button: "getStartedButton", to: "/register" },
                    { tag: "have an account", button: "haveAccountButton", to: "/login" }]
        }
        function test_onboardingButtonsLeaveOnboarding(data) {
            AppRouter.start("/home")
            tryVerify(() => currentRoute() === "/onboarding")
            let button = null
            tryVerify(() => (button = findByName(shell.stackView.currentItem, data.button)) !== null)
            tryCompare(shell.stackView, "busy", false) // a page in transition takes no input
            mouseClick(button)
            compare(TestSupport.preference("firstLaunch"), false)
            compare(AppRouter.stack, [data.to])
            tryVerify(() => currentRoute() === data.to)
            tryCompare(shell.stackView, "depth", 1)
            verify(!AppRouter.canPop())
            // The next start skips onboarding.
            AppRouter.start("/home")
            compare(AppRouter.stack, ["/login"])
        }

        // The points of the narrow onboarding are as wide as their column.
        function test_mobileOnboardingPointsSpanTheColumn() {
            const page = createTemporaryObject(mobileOnboarding, root)
            const point = findByName(page, "onboardingPoint")
            verify(point !== null)
            verify(point.width > 0)
            compare(point.width, point.parent.width)
        }

        function test_authenticationEvents() {
            TestSupport.setPreference("firstLaunch", false)
            AppRouter.start("/login")
            tryVerify(() => currentRoute() === "/login")
            TestSupport.setSignedIn(true, "Ann Lee", "ann@example.com")
            TestSupport.sendAuthEvent(1) // signed in
            tryVerify(() => currentRoute() === "/home")
            verify(TestSupport.profileRegistered)
            verify(findByName(shell.stackView.currentItem, "homeLayouts"))
            AppRouter.push("/profile")
            tryVerify(() => currentRoute() === "/profile")
            TestSupport.setSignedIn(false)
            TestSupport.sendAuthEvent(2) // signed out
            verify(!TestSupport.profileRegistered)
            tryVerify(() => currentRoute() === "/login")
            tryCompare(shell.stackView, "depth", 1)
        }

        function test_overlayBlocksInputAndSurvivesNavigation() {
            TestSupport.setPreference("firstLaunch", false)
            AppRouter.start("/login")
            tryVerify(() => currentRoute() === "/login")
            shell.forceUpdateRequired = true
            const overlay = findByName(shell.Overlay.overlay, "forceUpdateOverlay")
            verify(overlay && overlay.visible)
            // A click where the register link is reaches nothing beneath.
            let link = null
            tryVerify(() => (link = findByName(shell.stackView.currentItem, "registerLink")) !== null)
            waitForPageEntrance(shell.stackView.currentItem)
            mouseClick(link)
            // A click that reached the link would have pushed at once.
            compare(AppRouter.stack, ["/login"])
            // Navigation beneath and the back key leave it in place.
            TestSupport.setSignedIn(true, "Ann", "ann@example.com")
            TestSupport.sendAuthEvent(1)
            tryVerify(() => currentRoute() === "/home")
            AppRouter.push("/profile")
            keyClick(Qt.Key_Back)
            verify(overlay.visible)
            compare(AppRouter.stack, ["/home", "/profile"])
            // Its one action opens the download page.
            TestSupport.clearLaunchedUrls()
            mouseClick(findByName(overlay, "updateNowButton"))
            compare(TestSupport.launchedUrls, [UiKit.windowsDownloadUrl])
        }

        function test_arabicMirrorsTheTree() {
            TestSupport.setPreference("firstLaunch", false)
            AppRouter.start("/login")
            tryVerify(() => currentRoute() === "/login")
            verify(!shell.LayoutMirroring.enabled)
            const field = findByName(shell.stackView.currentItem, "passwordField")
            const toggle = findByName(field, "visibilityToggle")
            const leftBefore = toggle.mapToItem(shell, 0, 0).x
            verify(leftBefore > field.width / 2)
            LanguageManager.changeAppLang("ar")
            verify(shell.LayoutMirroring.enabled)
            compare(LanguageManager.fontFamily, "IBMPlexSansArabic")
            compare(Qt.application.layoutDirection, Qt.RightToLeft)
            // The eye button moves to the other end of the field.
            tryVerify(() => toggle.mapToItem(field, 0, 0).x < field.width / 2)
            // Texts follow without a rebuild of the page.
            const link = findByName(shell.stackView.currentItem, "registerLink")
            compare(link.text, Translations.lookup("ar", "register"))
            LanguageManager.changeAppLang("en")
            compare(link.text, Translations.lookup("en", "register"))
        }
    }
}
