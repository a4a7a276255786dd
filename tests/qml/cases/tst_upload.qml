import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core

// The image upload component: the drop choice, the quota dialog, a newer
// pick winning over a slower upload, the error veil, removal, drag-over.
Item {
    id: root
    width: 1280
    height: 800

    Column {
        x: 40
        y: 40
        width: 600
        spacing: 24
        UploadImageComponent {
            id: rect
            width: parent.width
            title: "Drag & drop or click to upload"
            subtitle: "Images, up to 5 MB"
            bucket: "items"
            size: 160
            property var reported: []
            property int deletions: 0
            onChanged: value => reported = reported.concat([value])
            onDeleted: deletions += 1
        }
        UploadImageComponent {
            id: avatar
            width: parent.width
            avatar: true
            size: 125
            bucket: "avatars"
            title: "avatar"
        }
    }

    BrinkaTestCase {
        id: test
        name: "Upload"
        when: windowShown

        function shoot(name) {
            saveScreenshot(root.Window.window, "upload_" + name)
        }

        function init() {
            Dialogs.host = root
            Account.clear()
            Account.setProfile("Ann Lee", "ann@example.com", 10, 50)
            rect.controller.remove()
            avatar.controller.remove()
            rect.reported = []
            rect.deletions = 0
        }

        function test_dropTakesTheFirstImage_data() {
            return [{ tag: "pdf and jpeg", files: ["doc.pdf", "photo.jpeg"], taken: "photo.jpeg" },
                    { tag: "only a pdf", files: ["doc.pdf"], taken: "doc.pdf" }]
        }
        function test_dropTakesTheFirstImage(data) {
            rect.takeDrop(data.files.map(name => Account.makeImage(name, "#6BCB77")))
            tryCompare(Account.uploads, "length", 1)
            verify(Account.uploads[0].localPath.endsWith("/" + data.taken))
            compare(Account.uploads[0].bucket, "items")
            compare(rect.status, FileStatus.Uploading)
            verify(findByName(rect, "uploadingVeil") !== null)
            verify(findByName(rect, "removeImageButton") === null)
        }

        // A click on the placeholder opens the platform's picker (a call
        // glued to the line before it once threw instead).
        function test_clickOpensThePicker() {
            for (const component of [rect, avatar]) {
                mouseClick(findByName(component, "uploadPlaceholder"))
                tryVerify(() => component.pickerOpen)
                component.closePicker()
                tryVerify(() => !component.pickerOpen)
            }
            compare(Account.uploads.length, 0)
        }

        function test_fullQuotaShowsTheDialogAndPicksNothing() {
            if (TestSupport.screenshotDir !== "") {
                shoot("empty")
                rect.dragOver = true
                shoot("drag_over")
                rect.dragOver = false
            }
            Account.setProfile("Ann Lee", "ann@example.com", 50, 50)
            mouseClick(findByName(rect, "uploadPlaceholder"))
            let title = null
            tryVerify(() => (title = findByName(root.Overlay.overlay, "dialogTitle")) !== null)
            compare(title.text, "Storage Limit Exceeded")
            compare(findByName(root.Overlay.overlay, "dialogMessage").text,
                    "You have used 100% of your storage quota. Please free up some space by deleting older items or files before uploading new ones.")
            verify(!rect.pickerOpen)
            mouseClick(waitForDialogItem(root.Overlay.overlay, "okButton"))
            tryVerify(() => findByName(root.Overlay.overlay, "dialogTitle") === null)
            // A drop is refused the same way.
            rect.takeDrop([Account.makeImage("late.png", "#6BCB77")])
            tryVerify(() => findByName(root.Overlay.overlay, "dialogTitle") !== null)
            compare(Account.uploads.length, 0)
            compare(rect.status, FileStatus.None)
            mouseClick(waitForDialogItem(root.Overlay.overlay, "okButton"))
            tryVerify(() => findByName(root.Overlay.overlay, "dialogTitle") === null)
        }

        function test_aNewerPickWins() {
            rect.controller.pickFile(Account.makeImage("first.png", "#FF6B6B"))
            tryCompare(Account.uploads, "length", 1)
            shoot("uploading")
            rect.controller.pickFile(Account.makeImage("second.png", "#4D96FF"))
            tryCompare(Account.uploads, "length", 2)
            Account.answerUpload(1, "user-1/2030-01-02/second.png")
            tryCompare(rect, "status", FileStatus.Uploaded)
            Account.answerUpload(0, "user-1/2030-01-02/first.png")
            // The older upload's answer has gone back to the component.
            tryVerify(() => Account.uploads[0].settled)
            const last = rect.reported[rect.reported.length - 1]
            compare(last.status, FileStatus.Uploaded)
            compare(last.uploadedUrl, "user-1/2030-01-02/second.png")
            verify(rect.reported.every(v => v.uploadedUrl !== "user-1/2030-01-02/first.png"))
            verify(findByName(rect, "removeImageButton") !== null)
            shoot("uploaded")
        }

        function test_errorShowsItsVeil() {
            rect.controller.pickFile(Account.makeImage("huge.png", "#FFB347"))
            avatar.controller.pickFile(Account.makeImage("face.png", "#FFB347"))
            tryCompare(Account.uploads, "length", 2)
            Account.failUpload(0, "Payload too large")
            Account.failUpload(1, "Payload too large")
            tryCompare(rect, "status", FileStatus.Error)
            tryCompare(avatar, "status", FileStatus.Error)
            verify(findByName(rect, "errorVeil") !== null)
            compare(findByName(rect, "uploadErrorText").text, "Error uploading image \n Try again please")
            // The avatar look shows the veil without the text.
            verify(findByName(avatar, "errorVeil") !== null)
            verify(findByName(avatar, "uploadErrorText") === null)
            compare(rect.reported[rect.reported.length - 1].errorMessage, "Payload too large")
            shoot("error")
        }

        function test_removeReturnsToThePlaceholder() {
            rect.controller.pickFile(Account.makeImage("keep.png", "#00CEC9"))
            tryCompare(Account.uploads, "length", 1)
            Account.answerUpload(0, "user-1/2030-01-02/keep.png")
            tryCompare(rect, "status", FileStatus.Uploaded)
            mouseClick(findByName(rect, "removeImageButton"))
            compare(rect.status, FileStatus.None)
            compare(rect.deletions, 1)
            compare(rect.reported[rect.reported.length - 1].status, FileStatus.None)
            verify(findByName(rect, "uploadPlaceholder") !== null)
        }
    }
}
