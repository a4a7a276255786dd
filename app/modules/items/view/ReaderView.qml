pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brinka.Core
import Brinka.Items

// The reader: an item's readable copy from the mirror (so it reads offline)
// over the whole window, set in the reader's own look (face, text size,
// line width; the theme's colours or sepia, remembered). The article runs
// right to left when its page does, whatever the app's language; the
// toolbar follows the app's language. Arrows, Page Up/Down, Space and
// Home/End scroll; Escape closes.
FocusScope {
    id: root

    property string itemId: ""
    // The item as the list had it when the reader was opened (roles by name).
    property var openedWith: ({})
    property bool closing: false
    property Item focusBack: null
    readonly property bool wide: UiKit.showsDesktopLayout(root.width)
    readonly property real margin: root.wide ? 48 : 20
    readonly property real column: Math.min(look.columnWidth, root.width - 2 * root.margin)
    readonly property alias reader: reader
    readonly property alias look: look
    readonly property alias flick: blocks
    readonly property int blockCount: blockRepeater.count

    signal closed()

    function close() {
        if (root.closing)
            return
        root.closing = true
        root.closed()
        if (root.focusBack)
            root.focusBack.forceActiveFocus()
        root.destroy()
    }
    // Scrolls by `dy` pixels, within the article.
    function scrollBy(dy) {
        const top = blocks.originY
        const bottom = Math.max(top, blocks.originY + blocks.contentHeight - blocks.height)
        blocks.contentY = Math.max(top, Math.min(bottom, blocks.contentY + dy))
    }
    function handleKey(event) {
        const line = look.textSize * 1.6 * 3
        const page = blocks.height * 0.9
        switch (event.key) {
        case Qt.Key_Down: root.scrollBy(line); break
        case Qt.Key_Up: root.scrollBy(-line); break
        case Qt.Key_PageDown: root.scrollBy(page); break
        case Qt.Key_PageUp: root.scrollBy(-page); break
        case Qt.Key_Space: root.scrollBy(event.modifiers & Qt.ShiftModifier ? -page : page); break
        case Qt.Key_Home: blocks.positionViewAtBeginning(); break
        case Qt.Key_End: blocks.positionViewAtEnd(); break
        default: return
        }
        event.accepted = true
    }

    objectName: "readerView"
    anchors.fill: parent
    z: 60
    focus: true
    // The article's blocks set their own direction; only the toolbar mirrors.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: {
        if (panel.visible)
            panel.open = false
        else
            root.close()
    }
    Keys.onBackPressed: (event) => { event.accepted = true; root.close() }
    // The library's window-wide keys wait while the reader is open: Escape
    // closes the reader rather than letting go of the selection, Delete
    // deletes nothing from under it.
    Keys.onShortcutOverride: (event) => {
        event.accepted = event.modifiers === Qt.NoModifier
                && (event.key === Qt.Key_Escape || event.key === Qt.Key_Delete || event.key === Qt.Key_R)
    }
    Keys.onPressed: (event) => root.handleKey(event)
    Component.onCompleted: {
        root.focusBack = root.Window.activeFocusItem
        root.forceActiveFocus()
    }

    // An item that leaves the library (deleted here or on another device)
    // takes its reader with it.
    Connections {
        target: Items
        function onItemsRemoved(ids) {
            if (ids.indexOf(root.itemId) >= 0)
                root.close()
        }
    }

    ReaderLook {
        id: look
        dark: ThemeCubit.isDark
    }
    ReaderModel {
        id: reader
        url: root.openedWith && root.openedWith.url ? root.openedWith.url : ""
        itemTitle: root.openedWith && root.openedWith.title ? root.openedWith.title : ""
        codeColor: look.codeColor
        itemId: root.itemId
    }

    Rectangle {
        anchors.fill: parent
        color: look.pageColor
        // Swallows presses so they do not reach the page below.
        MouseArea {
            anchors.fill: parent
            onWheel: (wheel) => { wheel.accepted = true }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: toolbar
            objectName: "readerToolbar"
            Layout.fillWidth: true
            Layout.margins: 10
            spacing: 8
            LayoutMirroring.enabled: LanguageManager.isAr
            LayoutMirroring.childrenInherit: true

            IconButton {
                objectName: "readerClose"
                iconPath: "assets/icons/chevron-left.svg"
                mirrorIcon: true
                color: look.textColor
                tooltip: Tr.t("close_reader")
                shortcut: "Esc"
                onTapped: root.close()
            }
            Text {
                Layout.fillWidth: true
                text: reader.site
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: look.mutedColor
                font.family: LanguageManager.fontFamily
                font.pixelSize: 13
                horizontalAlignment: LanguageManager.isAr ? Text.AlignRight : Text.AlignLeft
            }
            ReaderControls {
                visible: root.wide
                look: look
            }
            IconButton {
                objectName: "readerLookButton"
                visible: !root.wide
                iconPath: "assets/icons/type.svg"
                color: panel.open ? AppColors.primary : look.textColor
                tooltip: Tr.t("reader_look")
                onTapped: panel.open = !panel.open
            }
            ReadButton {
                objectName: "readerOpenOriginal"
                visible: reader.url !== ""
                label: Tr.t("open_original")
                compact: !root.wide
                iconPath: "assets/icons/external-link.svg"
                textColor: look.textColor
                onTapped: reader.openOriginal()
            }
        }
        Rectangle {
            id: panel
            objectName: "readerLookPanel"
            property bool open: false
            Layout.fillWidth: true
            Layout.preferredHeight: narrowControls.implicitHeight + 24
            visible: panel.open && !root.wide
            color: look.codeBackground
            LayoutMirroring.enabled: LanguageManager.isAr
            LayoutMirroring.childrenInherit: true
            ReaderControls {
                id: narrowControls
                x: 16
                y: 12
                width: parent.width - 32
                look: look
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: look.ruleColor
        }

        Flickable {
            id: blocks
            objectName: "readerBlocks"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: page.implicitHeight + 64
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            function positionViewAtBeginning() { blocks.contentY = 0 }
            function positionViewAtEnd() { blocks.contentY = Math.max(0, blocks.contentHeight - blocks.height) }

            Column {
                id: page
                x: (blocks.width - root.column) / 2
                y: 32
                width: root.column
                spacing: 0
                ColumnLayout {
                    id: head
                    width: root.column
                    spacing: 10
                    Image {
                        id: lead
                        objectName: "readerLeadImage"
                        Layout.fillWidth: true
                        Layout.preferredHeight: lead.status === Image.Ready && lead.implicitWidth > 0
                                                ? Math.min(lead.width * lead.implicitHeight / lead.implicitWidth, 420) : 0
                        Layout.bottomMargin: lead.status === Image.Ready ? 12 : 0
                        visible: lead.status === Image.Ready
                        source: reader.status === ReaderModel.Ready ? reader.leadImage : ""
                        asynchronous: true
                        cache: true
                        fillMode: Image.PreserveAspectFit
                        sourceSize.width: Math.round(root.column * Screen.devicePixelRatio)
                    }
                    Text {
                        objectName: "readerTitle"
                        Layout.fillWidth: true
                        text: reader.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: look.textColor
                        font.family: look.fontFamily(reader.titleRtl)
                        font.pixelSize: Math.round(look.headingSize(1) * 1.1)
                        font.weight: Font.DemiBold
                        lineHeight: 1.25
                        lineHeightMode: Text.ProportionalHeight
                        horizontalAlignment: reader.titleRtl ? Text.AlignRight : Text.AlignLeft
                    }
                    Text {
                        objectName: "readerMeta"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: {
                            if (reader.status !== ReaderModel.Ready)
                                return ""
                            const parts = []
                            if (reader.byline !== "")
                                parts.push(reader.byline)
                            if (!isNaN(reader.published.getTime()))
                                parts.push(UiKit.formatDate(reader.published))
                            if (reader.readingMinutes > 0)
                                parts.push(Tr.plural("reader_minutes", reader.readingMinutes))
                            return parts.join("  \u00B7  ")
                        }
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: look.mutedColor
                        font.family: look.fontFamily(reader.rtl)
                        font.pixelSize: 14
                        horizontalAlignment: reader.rtl ? Text.AlignRight : Text.AlignLeft
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        Layout.preferredHeight: 1
                        color: look.ruleColor
                    }
                }
                Item { width: 1; height: 28 }
                Repeater {
                    id: blockRepeater
                    model: reader
                    delegate: ReaderBlock {
                        width: root.column
                        look: root.look
                        reader: root.reader
                    }
                }
                ColumnLayout {
                    id: stateColumn
                    width: root.column
                    spacing: 12
                    // Right to left in the app's language, not the page's:
                    // these lines are the app's own.
                    LayoutMirroring.enabled: LanguageManager.isAr
                    LayoutMirroring.childrenInherit: true
                    Text {
                        objectName: reader.status === ReaderModel.NoArticle ? "readerNoArticle"
                                  : reader.status === ReaderModel.NotMade ? "readerNotMade"
                                  : "readerStateLine"
                        Layout.fillWidth: true
                        visible: reader.status !== ReaderModel.Ready
                        text: reader.status === ReaderModel.NoArticle ? Tr.t("reader_no_readable_text")
                            : reader.status === ReaderModel.NotMade ? Tr.t("reader_no_copy_yet")
                            : Tr.t("reader_loading")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: look.textColor
                        font.family: LanguageManager.fontFamily
                        font.pixelSize: 18
                        font.weight: Font.Medium
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: reader.status === ReaderModel.NoArticle || reader.status === ReaderModel.NotMade
                        text: reader.status === ReaderModel.NoArticle ? Tr.t("reader_no_readable_text_hint")
                                                                      : Tr.t("reader_no_copy_yet_hint")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: look.mutedColor
                        font.family: LanguageManager.fontFamily
                        font.pixelSize: 14
                    }
                    ReadButton {
                        objectName: "readerStateOpenOriginal"
                        visible: reader.url !== "" && reader.status !== ReaderModel.Loading
                        label: Tr.t("open_original")
                        iconPath: "assets/icons/external-link.svg"
                        textColor: look.textColor
                        onTapped: reader.openOriginal()
                    }
                }
            }
        }
    }
}
