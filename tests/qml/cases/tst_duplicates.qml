import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.Transfer
import Brinka.App

// The Duplicates dialog: the groups of links saved more than once, and
// "Keep this one" deleting the others of its group once confirmed.
Item {
    id: root
    width: 1280
    height: 800

    AppShell {
        id: shell
        anchors.fill: parent
    }

    BrinkaTestCase {
        id: test
        name: "Duplicates"
        when: windowShown

        function find(name) {
            return findByName(root.Overlay.overlay, name)
        }
        function open() {
            TransferDialogs.showDuplicatesDialog()
            const list = waitFor(() => find("duplicatesList"))
            waitForRest(list)
            return list
        }
        function ids(list) {
            const found = []
            for (let row = 0; row < list.count; ++row)
                found.push(list.model.data(list.model.index(row, 0), DuplicatesModel.IdRole))
            return found
        }

        function initTestCase() {
            Dialogs.host = shell
        }
        function init() {
            Library.setItems([
                { id: 1, url: "https://a.example/page", created_at: "2030-01-01T10:00:00Z" },
                { id: 2, url: "https://A.example/page/", created_at: "2030-03-01T10:00:00Z" },
                { id: 3, url: "https://b.example/only", created_at: "2030-02-01T10:00:00Z" }])
            Library.startLibrary()
            Library.clearCalls()
        }
        function cleanup() {
            const close = find("duplicatesCloseButton")
            if (close) {
                mouseClick(close)
                tryVerify(() => find("duplicatesList") === null)
            }
        }

        function test_keepThisOneAfterConfirming_data() {
            return [{ tag: "cancelled", button: "cancelButton", left: ["1", "2", "3"], listed: ["2", "1"] },
                    { tag: "confirmed", button: "actionButton", left: ["1", "3"], listed: [] }]
        }
        function test_keepThisOneAfterConfirming(data) {
            const list = open()
            tryCompare(list, "count", 2)
            compare(ids(list), ["2", "1"])
            mouseClick(find("keepButton_1"))
            mouseClick(waitFor(() => find(data.button)))
            tryVerify(() => find("dialogTitle") === null)
            tryCompare(list, "count", data.listed.length)
            compare(ids(list), data.listed)
            tryCompare(Items.items, "count", data.left.length)
            for (const id of data.left)
                verify(Items.items.indexOfId(id) >= 0)
            if (data.listed.length === 0)
                verify(find("noDuplicates") !== null)
        }
    }
}
