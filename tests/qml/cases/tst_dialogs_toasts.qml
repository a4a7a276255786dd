import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.App

// Dialogs and toasts: the answers of the typed dialog, its width, the delete
// confirmation, and toasts stacking and leaving on time.
Item {
    id: root
    width: 1280
    height: 800

    AppShell {
        id: shell
        anchors.fill: parent
    }

    Component {
        id: narrowWindow
        Window {
            width: 700
            height: 600
            visible: true
            property alias content: content
            AlertDialogContent { id: content; dialogType: DialogType.Warning }
        }
    }

    BrinkaTestCase {
        name: "DialogsToasts"
        when: windowShown

        property var answer: "none"

        function openDialog(type, title, message, actionText) {
            answer = "none"
            Dialogs.showAlertDialog(type, title, message, actionText).then(function(value) { answer = value })
            waitForDialogItem(root.Overlay.overlay, "dialogTitle")
            return root.Overlay.overlay
        }

        function init() {
            Dialogs.host = shell
        }

        function test_answers_data() {
            return [
                { tag: "logout, action", type: DialogType.Logout, press: "actionButton", answer: true },
                { tag: "logout, cancel", type: DialogType.Logout, press: "cancelButton", answer: undefined },
                { tag: "warning, barrier", type: DialogType.Warning, press: "", answer: undefined },
                { tag: "error, ok", type: DialogType.Error, press: "okButton", answer: undefined },
                { tag: "delete, action", type: DialogType.Delete, press: "actionButton", answer: true },
                { tag: "delete, barrier", type: DialogType.Delete, press: "", answer: undefined }
            ]
        }
        function test_answers(data) {
            const overlay = openDialog(data.type)
            if (data.press === "")
                mouseClick(overlay, 10, 10) // the barrier
            else
                mouseClick(findByName(overlay, data.press))
            tryVerify(() => answer !== "none")
            compare(answer, data.answer)
            tryVerify(() => findByName(overlay, "dialogTitle") === null)
        }

        function test_texts() {
            let overlay = openDialog(DialogType.Delete, "Ignored title")
            compare(findByName(overlay, "dialogTitle").text, Tr.t("delete_item_title"))
            keyClick(Qt.Key_Escape)
            tryVerify(() => answer !== "none")

            overlay = openDialog(DialogType.Warning, "Delete account?", "Gone for good.", "Delete it")
            compare(findByName(overlay, "dialogTitle").text, "Delete account?")
            compare(findByName(overlay, "actionButton").actionText, "Delete it")
            compare(findByName(overlay, "cancelButton").actionText, Tr.t("cancel"))
            keyClick(Qt.Key_Escape)
            tryVerify(() => answer !== "none")

            overlay = openDialog(DialogType.Success)
            compare(findByName(overlay, "dialogTitle").text, Tr.t("success_title"))
            compare(findByName(overlay, "okButton").actionText, Tr.t("ok"))
            verify(findByName(overlay, "actionButton") === null)
            keyClick(Qt.Key_Escape)
            tryVerify(() => answer !== "none")
        }

        function test_widthFollowsTheScreen() {
            const wide = openDialog(DialogType.Logout)
            const title = findByName(wide, "dialogTitle")
            compare(title.parent.parent.implicitWidth, 400)
            keyClick(Qt.Key_Escape)
            tryVerify(() => answer !== "none")
            const win = createTemporaryObject(narrowWindow, root)
            tryCompare(win.content, "implicitWidth", 595)
        }

        function test_toastsStackAndLeaveOnTime() {
            const host = shell.toastHost
            tryCompare(host, "count", 0, 6000)
            Dialogs.showCustomToast("first")
            Dialogs.showCustomToast("first again")
            tryCompare(host, "count", 2)
            const first = host.toasts[0]
            const second = host.toasts[1]
            compare(first.message, "first")
            compare(second.message, "first again")
            tryCompare(first, "progress", 1)
            // The same place, the later one on top (the slide may leave a
            // fraction of a pixel when the animation's last frame lands).
            tryVerify(() => Math.abs(first.y - first.restingY) < 0.5
                            && Math.abs(second.y - first.restingY) < 0.5)
            // At the bottom of the window, clear of its edge.
            compare(first.restingY + first.height, root.height - 24)
            let firstAt = -1, secondAt = -1
            for (let i = 0; i < host.children.length; ++i) {
                if (host.children[i] === first) firstAt = i
                if (host.children[i] === second) secondAt = i
            }
            verify(secondAt > firstAt && firstAt >= 0)
            // Time itself is what is tested: the later toast comes 1.5 s after
            // the first two, so it outlives them by as much.
            wait(1500)
            Dialogs.showCustomToast("later", ToastType.Warning)
            tryCompare(host, "count", 3)
            // 3 s after they came, plus the 0.5 s slide out, the first two are gone.
            tryCompare(host, "count", 1, 3000)
            compare(host.toasts[0].message, "later")
            compare(host.toasts[0].look.heading, "Warning")
            compare(findByName(host.toasts[0], "toastHeading").text, "Warning")
            LanguageManager.changeAppLang("ar")
            compare(findByName(host.toasts[0], "toastHeading").text, "تنبيه")
            LanguageManager.changeAppLang("en")
            tryCompare(host, "count", 0, 3000)
        }

        // The overlay child `item` belongs to (a popup's item or dimmer, a toast host...).
        function overlayChildOf(overlay, item) {
            while (item && item.parent !== overlay)
                item = item.parent
            return item
        }
        function paintsAbove(overlay, a, b) {
            const kids = Array.from(overlay.children)
            return a.z > b.z || (a.z === b.z && kids.indexOf(a) > kids.indexOf(b))
        }

        function test_toastsAndTheForcedUpdateAreAboveDialogs() {
            const overlay = openDialog(DialogType.Logout)
            const dialogParts = Array.from(overlay.children).filter(c => c.visible && c !== shell.toastHost
                                                        && c.objectName !== "forceUpdateOverlay")
            verify(dialogParts.indexOf(overlayChildOf(overlay, findByName(overlay, "dialogTitle"))) >= 0)
            verify(dialogParts.length >= 2) // the dialog and its barrier

            Dialogs.showCustomToast("saved while a dialog is open")
            tryVerify(() => shell.toastHost.toasts.some(t => t.message === "saved while a dialog is open"))
            const toast = shell.toastHost.toasts.filter(t => t.message === "saved while a dialog is open")[0]
            const toastLayer = overlayChildOf(overlay, toast)
            verify(toastLayer !== null)
            for (const part of dialogParts)
                verify(paintsAbove(overlay, toastLayer, part), "a toast is under the dialog")

            shell.forceUpdateRequired = true
            const blocker = findByName(overlay, "forceUpdateOverlay")
            verify(blocker !== null, "the forced-update overlay is not in the window's overlay")
            for (const part of dialogParts)
                verify(paintsAbove(overlay, blocker, part), "the forced-update overlay is under the dialog")
            // A toast still shows above the blocked app.
            verify(paintsAbove(overlay, toastLayer, blocker))
            shell.forceUpdateRequired = false
            mouseClick(overlay, 10, 10) // the barrier, reachable again
            tryVerify(() => answer !== "none")
        }

        function test_launchUrlHelper() {
            TestSupport.clearLaunchedUrls()
            verify(Dialogs.launchUrlHelper("https://example.com/page"))
            compare(TestSupport.launchedUrls, ["https://example.com/page"])
            const before = shell.toastHost.count
            verify(!Dialogs.launchUrlHelper("not a link"))
            tryCompare(shell.toastHost, "count", before + 1)
            const toast = shell.toastHost.toasts[shell.toastHost.toasts.length - 1]
            compare(toast.message, "Could not launch not a link")
            compare(toast.type, ToastType.Error)
        }
    }
}
