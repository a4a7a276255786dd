import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Items
import Brinka.App

// Layouts in both writing directions: the item form's header keeps its title
// between the icon and the close button, and its upload area speaks the
// language shown.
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
        name: "ArabicLayout"
        when: windowShown

        function find(name) {
            return findByName(root.Overlay.overlay, name)
        }

        function initTestCase() {
            Dialogs.host = shell
            TestSupport.setConnected(true)
            Library.setItems([])
            Library.startLibrary()
        }
        function cleanup() {
            const form = find("itemFormDialog")
            if (form) {
                form.closeRequested(undefined)
                tryVerify(() => find("itemFormDialog") === null)
            }
            LanguageManager.changeAppLang("en")
        }

        function test_itemFormHeader_data() {
            return [{ tag: "en", lang: "en", upload: "Drag & drop or click to upload" },
                    { tag: "ar", lang: "ar", upload: "اسحب صورة وأفلتها هنا أو انقر لرفعها" }]
        }
        function test_itemFormHeader(data) {
            LanguageManager.changeAppLang(data.lang)
            ItemDialogs.showManualAddItemDialog()
            tryVerify(() => find("itemFormDialog") !== null && find("itemFormDialog").loaded)
            const title = find("itemFormTitle")
            waitForRest(title)
            compare(title.text, Tr.t("new_item_title"))
            verify(title.width >= title.implicitWidth, "the title is cut to " + title.width)
            verify(!overlap(title, find("closeItemFormButton")))
            verify(!overlap(title, find("itemFormIcon")))
            const form = find("itemFormDialog")
            const texts = []
            const walk = item => {
                if (item.text !== undefined && typeof item.text === "string")
                    texts.push(item.text)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(form)
            verify(texts.indexOf(data.upload) >= 0, texts.join(" | "))
        }
    }
}
