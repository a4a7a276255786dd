import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Profile
import Brinka.Items
import Brinka.App

// The profile page, the profile menu and the storage indicator: saving and
// its messages, the password-reset mail, the deletion request ending in
// sign-out, the indicator's figures and bands, and the language tiles.
Item {
    id: root
    width: 1280
    height: 800

    AppShell {
        id: shell
        anchors.fill: parent
    }
    ProfilePopup {
        id: popup
        x: root.width - 60
        y: 12
    }
    PulsingLogo {
        id: pulsing
        x: 400
        y: 400
    }
    StorageUsageIndicator {
        id: indicator
        x: 20
        y: root.height - 90
        width: 260
    }
    StorageUsageIndicator {
        id: rtlIndicator
        x: 300
        y: root.height - 90
        width: 260
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
    }

    BrinkaTestCase {
        id: test
        name: "Profile"
        when: windowShown

        function page() {
            return shell.stackView.currentItem
        }
        function currentRoute() {
            return page() ? page().route.name : ""
        }
        function inPage(name) {
            return findByName(page(), name)
        }
        function dialogNamed(name) {
            return findByName(root.Overlay.overlay, name)
        }
        function toastsWith(message) {
            return shell.toastHost.toasts.filter(t => t.message === message && t.type !== undefined)
        }
        function openProfile() {
            AppRouter.push("/profile")
            tryVerify(() => currentRoute() === "/profile")
            tryCompare(shell.stackView, "busy", false)
        }
        function press(name) {
            const item = inPage(name)
            page().reveal(item)
            mouseClick(item)
        }
        function typeInto(fieldName, text) {
            const input = inPage(fieldName)
            input.text = text
            input.edited(text)
        }
        function shoot(name) {
            saveScreenshot(root.Window.window, name)
        }

        function init() {
            Dialogs.host = shell
            LanguageManager.changeAppLang("en")
            Account.clear()
            TestSupport.setPreference("firstLaunch", false)
            TestSupport.setSignedIn(true, "Ann Lee", "ann@example.com")
            AppRouter.start("/home")
            tryVerify(() => currentRoute() === "/home")
            Account.setProfile("Ann Lee", "ann@example.com", 10, 50)
        }

        function test_saveShowsItsMessageAndGoesBack() {
            openProfile()
            compare(inPage("greetingName").text, "Ann Lee")
            shoot("profile_page_" + (AppColors.isDark ? "dark" : "light"))
            typeInto("fullNameField", "  Ann Marie  ")
            press("saveProfileButton")
            tryVerify(() => toastsWith("Profile updated successfully!").length === 1)
            compare(toastsWith("Profile updated successfully!")[0].type, ToastType.Success)
            tryVerify(() => currentRoute() === "/home")
            compare(Account.calls, ["updateProfile Ann Marie ann@example.com <none>"])
            // The menu follows the saved profile.
            mouseClick(findByName(popup, "profileMenuButton"))
            tryVerify(() => popup.menuOpen)
            compare(findByName(root.Overlay.overlay, "profileMenuName").text, "Ann Marie")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.menuOpen)
        }

        function test_saveRefusals_data() {
            return [{ tag: "no name", field: "fullNameField", text: "   ", message: "Name cannot be empty." },
                    { tag: "no e-mail", field: "emailField", text: "", message: "Email cannot be empty." }]
        }
        function test_saveRefusals(data) {
            openProfile()
            typeInto(data.field, data.text)
            press("saveProfileButton")
            tryVerify(() => toastsWith(data.message).length >= 1)
            compare(toastsWith(data.message)[0].type, ToastType.Error)
            compare(Account.calls, [])
            // Refused before anything went out, so nothing will move the page.
            compare(currentRoute(), "/profile")
        }

        function test_passwordResetMessages() {
            openProfile()
            Account.script(true, false)
            press("passwordResetButton")
            tryVerify(() => inPage("outlinedSpinner") !== null)
            Account.release()
            const sent = "Password reset email sent to ann@example.com successfully!"
            tryVerify(() => toastsWith(sent).length === 1)
            compare(currentRoute(), "/profile")
            // Without an address nothing is asked.
            typeInto("emailField", " ")
            press("passwordResetButton")
            tryVerify(() => toastsWith("Please enter a valid email address first.").length === 1)
            compare(Account.calls, ["requestPasswordReset ann@example.com"])
            // A failure without a message gets the fixed text.
            typeInto("emailField", "ann@example.com")
            Account.script(false, true, "")
            press("passwordResetButton")
            tryVerify(() => toastsWith("Failed to send reset link.").length === 1)
        }

        function test_deletionRequestEndsInSignOut() {
            openProfile()
            // Cancelling changes nothing.
            press("deleteAccountButton")
            mouseClick(waitForDialogItem(root.Overlay.overlay, "cancelButton"))
            tryVerify(() => dialogNamed("cancelButton") === null)
            compare(Account.calls, [])
            // Confirming sends the request; the spinner shows until it is accepted.
            Account.script(true, false)
            press("deleteAccountButton")
            mouseClick(waitForDialogItem(root.Overlay.overlay, "actionButton"))
            tryVerify(() => inPage("outlinedSpinner") !== null)
            compare(Account.calls, ["requestAccountDeletion"])
            Account.release()
            let title = null
            tryVerify(() => (title = dialogNamed("dialogTitle")) !== null
                            && title.text === Tr.t("delete_account_request_sent_title"))
            compare(currentRoute(), "/profile")
            mouseClick(waitForDialogItem(root.Overlay.overlay, "okButton"))
            tryVerify(() => currentRoute() === "/login")
            compare(Account.calls, ["requestAccountDeletion", "logout"])
        }

        function test_failedDeletionRequestKeepsTheSession() {
            openProfile()
            Account.script(false, true, "Database error: scripted")
            press("deleteAccountButton")
            mouseClick(waitForDialogItem(root.Overlay.overlay, "actionButton"))
            tryVerify(() => toastsWith("Database error: scripted").length === 1)
            compare(Account.calls, ["requestAccountDeletion"])
            // The page is done with the request once its spinner goes.
            tryVerify(() => inPage("outlinedSpinner") === null)
            compare(currentRoute(), "/profile")
        }

        function test_indicatorFiguresAndBands_data() {
            return [{ tag: "none", used: -1, text: "0 MB / 50 MB", band: "#13da08", value: 0 },
                    { tag: "20 %", used: 10, text: "10.00 MB / 50 MB", band: "#13da08", value: 0.2 },
                    { tag: "45 %", used: 22.5, text: "22.50 MB / 50 MB", band: "#ffc107", value: 0.45 },
                    { tag: "70 %", used: 35, text: "35.00 MB / 50 MB", band: "#ff9800", value: 0.7 },
                    { tag: "90 %", used: 45, text: "45.00 MB / 50 MB", band: "danger", value: 0.9 },
                    { tag: "100 %", used: 50, text: "50.00 MB / 50 MB", band: "danger", value: 1 }]
        }
        function test_indicatorFiguresAndBands(data) {
            Account.setProfile("Ann Lee", "ann@example.com", data.used, 50)
            compare(findByName(indicator, "storageFigures").text, data.text)
            const bar = findByName(indicator, "storageBar")
            compare(String(bar.color), data.band === "danger" ? String(AppColors.danger) : data.band)
            tryCompare(bar, "value", data.value)
            shoot("storage_" + data.tag.replace(" %", ""))
        }

        // Icon, label and figures side by side in either direction: the
        // figures at the end (the left in Arabic), nothing drawn over another.
        function test_indicatorRowInBothDirections_data() {
            return [{ tag: "en", lang: "en", view: indicator }, { tag: "ar", lang: "ar", view: rtlIndicator }]
        }
        function test_indicatorRowInBothDirections(data) {
            LanguageManager.changeAppLang(data.lang)
            const icon = findByName(data.view, "storageIcon")
            const label = findByName(data.view, "storageLabel")
            const figures = findByName(data.view, "storageFigures")
            verify(label.width >= label.implicitWidth, "the label is cut: " + label.width)
            verify(!overlap(icon, label) && !overlap(label, figures) && !overlap(icon, figures))
            const rtl = data.lang === "ar"
            const iconX = rectIn(icon, data.view).x
            const figuresX = rectIn(figures, data.view).x
            verify(rtl ? figuresX < iconX : iconX < figuresX)
            LanguageManager.changeAppLang("en")
        }

        function test_arabicTileTurnsTheAppRightToLeft() {
            openProfile()
            press("profileTab_settings")
            const arabic = inPage("languageTile_ar")
            verify(!arabic.selected)
            shoot("settings_" + (AppColors.isDark ? "dark" : "light"))
            press("languageTile_ar")
            verify(LanguageManager.isAr)
            verify(shell.LayoutMirroring.enabled)
            verify(arabic.selected)
            verify(!inPage("languageTile_en").selected)
            shoot("settings_ar")
            press("languageTile_en")
            verify(!LanguageManager.isAr)
        }

        function test_reduceMotionSwitchStopsTheLoops() {
            // The user is there: the loops run (they rest after a while
            // without input).
            mouseMove(pulsing, 1, 1)
            tryCompare(Motion, "loopsRunning", true)
            verify(pulsing.breathing)
            openProfile()
            press("profileTab_settings")
            const toggle = inPage("reduceMotionSwitch")
            verify(!toggle.checked)
            press("reduceMotionSwitch")
            verify(Motion.reduceMotion)
            compare(TestSupport.preference("reduceMotion"), true)
            verify(!pulsing.breathing)
            press("reduceMotionSwitch")
            verify(!Motion.reduceMotion)
            compare(TestSupport.preference("reduceMotion"), false)
            verify(pulsing.breathing)
        }

        // The readable copies kept: one tile selected, the choice stored.
        function test_copiesKeptTilesStoreTheChoice() {
            openProfile()
            press("profileTab_settings")
            verify(inPage("copiesKeptTile_0").selected)
            const stored = ["all", "newest_and_pinned", "none"]
            for (const kept of [2, 1, 0]) {
                press("copiesKeptTile_" + kept)
                compare(TestSupport.preference("copies_kept"), stored[kept])
                for (const other of [0, 1, 2])
                    compare(inPage("copiesKeptTile_" + other).selected, other === kept)
            }
        }

        function test_menuSignsOut() {
            Account.setProfile("", "ann@example.com", 10, 50)
            compare(findByName(popup, "avatarInitial").text, "B")
            mouseClick(findByName(popup, "profileMenuButton"))
            tryVerify(() => popup.menuOpen)
            shoot("profile_menu")
            mouseClick(findByName(root.Overlay.overlay, "signOutButton"))
            mouseClick(waitForDialogItem(root.Overlay.overlay, "actionButton"))
            tryVerify(() => currentRoute() === "/login")
            compare(Account.calls, ["logout"])
        }

        // Changes not sent yet are lost with the local library: signing out
        // asks about them first, naming how many; Cancel keeps the session.
        function test_signOutWithWaitingChangesAsks_data() {
            return [{ tag: "cancel", button: "cancelButton", route: "/home", calls: [] },
                    { tag: "sign out", button: "actionButton", route: "/login", calls: ["logout"] }]
        }
        function test_signOutWithWaitingChangesAsks(data) {
            Library.setItems([{ id: "1", title: "One", url: "https://example.com/1" },
                              { id: "2", title: "Two", url: "https://example.com/2" }])
            Library.setUnreachable(true)
            Items.togglePinItem("1")
            Items.togglePinItem("2")
            tryCompare(Outbox, "waiting", 2)
            mouseClick(findByName(popup, "profileMenuButton"))
            tryVerify(() => popup.menuOpen)
            mouseClick(findByName(root.Overlay.overlay, "signOutButton"))
            const message = waitForDialogItem(root.Overlay.overlay, "dialogMessage")
            compare(message.text, "2 changes have not been sent. Sign out anyway?")
            compare(dialogNamed("actionButton").actionText, "Sign out")
            compare(dialogNamed("cancelButton").actionText, "Cancel")
            shoot("sign_out_unsent_" + data.tag.replace(" ", "_"))
            mouseClick(dialogNamed(data.button))
            tryVerify(() => dialogNamed("dialogMessage") === null)
            tryVerify(() => currentRoute() === data.route)
            compare(Account.calls, data.calls)
            Library.setUnreachable(false)
            Library.setItems([])
        }

        // The backend ended the session with changes still waiting: they are
        // kept, and the sign-in page says so in the language shown.
        function test_signInTellsOfChangesKeptFromAnEndedSession() {
            Library.setItems([{ id: "1", title: "One", url: "https://example.com/1" }])
            Library.setUnreachable(true)
            Items.togglePinItem("1")
            tryCompare(Outbox, "waiting", 1)
            TestSupport.setSignedIn(false)
            AppRouter.start("/login")
            tryVerify(() => currentRoute() === "/login")
            const notice = inPage("keptChangesNotice")
            tryCompare(notice, "text", "1 change made on this device has not been sent. "
                                       + "Sign in to the same account to send it.")
            verify(notice.visible)
            waitForPageEntrance(page())
            shoot("login_kept_changes")
            LanguageManager.changeAppLang("ar")
            tryCompare(notice, "text", "لم يُرسَل تغيير واحد أُجري على هذا الجهاز بعد. "
                                       + "سجّل الدخول إلى الحساب نفسه لإرساله.")
            LanguageManager.changeAppLang("en")
            Library.setUnreachable(false)
            Library.setItems([])
            tryVerify(() => !notice.visible)
        }

        function test_menuSignOutFailureShowsTheToast() {
            Account.failLogout(true)
            mouseClick(findByName(popup, "profileMenuButton"))
            tryVerify(() => popup.menuOpen)
            mouseClick(findByName(root.Overlay.overlay, "signOutButton"))
            mouseClick(waitForDialogItem(root.Overlay.overlay, "actionButton"))
            tryVerify(() => toastsWith(Tr.t("something_went_wrong")).length >= 1)
            compare(currentRoute(), "/home")
        }
    }
}
