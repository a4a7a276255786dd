import QtQuick
import QtQuick.Window
import QtTest
import Brinka.Test
import Brinka.Core
import Brinka.Items
import Brinka.App

// Not a test: renders the reader (an English article in the English app,
// an Arabic one in the Arabic app) at two sizes in both themes, plus the
// sepia page and the page without readable text (scripts/screenshots).
// The pictures' addresses answer nothing here, so figures show their
// stand-in, as offline.
TestCase {
    id: testCase
    name: "ReaderScreenshots"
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
    function spans(text) { return [{ text: text }] }

    readonly property var english: ({
        item_id: "en", title: "How a small bakery learned to love its slow mornings",
        byline: "Maya Okafor", published_at: "2029-11-14T08:00:00Z", extracted_at: "2030-01-02T10:00:00Z",
        direction: "ltr", language: "en",
        blocks: [
            { type: "paragraph", content: [{ text: "Before six, the street is quiet and the ovens are the only thing awake. " },
                                           { text: "Nadia", bold: true }, { text: " has run the shop for eleven years, and she says the " },
                                           { text: "slow mornings", italic: true }, { text: " are the whole point." }] },
            { type: "heading", level: 2, content: spans("Starting the dough the night before") },
            { type: "paragraph", content: [{ text: "The recipe is simple; the patience is not. A long, cold rise gives the bread its flavour, " },
                                           { text: "as the baker's guide explains", href: "https://example.com/guide" },
                                           { text: ", and frees the morning for shaping." }] },
            { type: "list", items: [{ content: spans("Flour, water, salt and a spoon of starter") },
                                    { content: spans("Twelve hours in the cold room") },
                                    { content: spans("Shape, proof, bake at 250 °C") }] },
            { type: "quote", items: [{ content: spans("You cannot hurry a loaf. You can only get out of its way.") }] },
            { type: "code", text: "hydration = water / flour  # 0.72 for the country loaf" },
            { type: "figure", src: "http://127.0.0.1:9/bakery.jpg", alt: "The bakery's window at dawn",
              caption: spans("The shop before opening.") },
            { type: "table", header: true, rows: [["Loaf", "Rise", "Bake"], ["Country", "12 h", "40 min"], ["Rye", "16 h", "55 min"]] },
            { type: "paragraph", content: spans("By eight the queue reaches the corner, and the slow part of the day is over.") }
        ] })
    readonly property var arabic: ({
        item_id: "ar", title: "مَدْرَسَة الحيّ تفتح مكتبتها للجميع",
        byline: "سارة الخطيب", published_at: "2029-10-02T08:00:00Z", extracted_at: "2030-01-02T10:00:00Z",
        direction: "rtl", language: "ar",
        blocks: [
            { type: "paragraph", content: [{ text: "قررت المدرسة أن تفتح مكتبتها لسكان الحي مساء كل خميس، " },
                                           { text: "بعد نقاش طويل", bold: true }, { text: " بين المعلمين والأهالي." }] },
            { type: "heading", level: 2, content: spans("كيف بدأت الفكرة") },
            { type: "paragraph", content: [{ text: "اقترحت إحدى المعلمات الفكرة قبل عامين، ونُشر " },
                                           { text: "تقرير مفصل", href: "https://example.com/report" },
                                           { text: " عن التجربة في الصحيفة المحلية." }] },
            { type: "list", ordered: true, items: [{ content: spans("تسجيل مجاني لكل الأعمار") },
                                                   { content: spans("إعارة كتابين في كل زيارة") },
                                                   { content: spans("ركن خاص لكتب الأطفال") }] },
            { type: "quote", items: [{ content: spans("المكتبة قلب الحي، ولا بد أن يبقى مفتوحًا.") }] },
            { type: "figure", src: "http://127.0.0.1:9/library.jpg", alt: "قاعة المكتبة", caption: spans("قاعة القراءة في الطابق الأول.") },
            { type: "paragraph", content: spans("The English summary of the project is on the school's site.") }
        ] })

    function test_render() {
        if (TestSupport.screenshotDir === "")
            skip("BRINKA_SCREENSHOT_DIR is not set")
        Library.clearCopies()
        verify(Library.setCopy(english))
        verify(Library.setCopy(arabic))
        verify(Library.setCopy({ item_id: "video", extracted_at: "2030-01-02T10:00:00Z", blocks: [] }))
        TestSupport.setPreference("reader_sepia", false)
        const sizes = [{ w: 1280, h: 800 }, { w: 390, h: 844 }]
        for (const lang of ["en", "ar"]) {
            LanguageManager.changeAppLang(lang)
            for (const theme of ["light", "dark"]) {
                ThemeCubit.updateTheme(theme === "light" ? 1 : 2)
                for (const s of sizes) {
                    const size = s.w + "x" + s.h
                    const win = createTemporaryObject(windowComponent, testCase, { width: s.w, height: s.h })
                    Dialogs.host = win.shell
                    waitForRendering(win.contentItem)
                    const reader = ItemDialogs.showReader(lang, { url: "https://example.com/" + lang, title: "" })
                    tryCompare(reader.reader, "status", ReaderModel.Ready, 5000)
                    wait(600)
                    shoot(win, "reader", size, theme, lang)
                    if (s.w < 900) {
                        // The narrow window's typography panel.
                        const lookButton = findChild(reader, "readerLookButton")
                        mouseClick(lookButton)
                        wait(300)
                        shoot(win, "reader-look", size, theme, lang)
                    }
                    reader.close()
                    if (theme === "light" && s.w > 900) {
                        const empty = ItemDialogs.showReader("video", { url: "https://video.example.com/watch", title: lang === "ar" ? "فيديو الطبخ" : "A cooking video" })
                        tryCompare(empty.reader, "status", ReaderModel.NoArticle, 5000)
                        wait(300)
                        shoot(win, "reader-no-text", size, theme, lang)
                        empty.close()
                        const sepia = ItemDialogs.showReader(lang, { url: "https://example.com/" + lang, title: "" })
                        sepia.look.sepia = true
                        tryCompare(sepia.reader, "status", ReaderModel.Ready, 5000)
                        wait(400)
                        shoot(win, "reader-sepia", size, theme, lang)
                        sepia.look.sepia = false
                        sepia.close()
                    }
                }
            }
        }
        ThemeCubit.updateTheme(1)
        LanguageManager.changeAppLang("en")
    }
}
