pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Collections

// Our emoji picker: a search field, the categories (recent ones first when
// there are any) and a grid of emojis. A pick is remembered as recent.
Item {
    id: root

    property string category: EmojiCatalog.recent.length > 0 ? "recent" : "smileys"
    readonly property string query: search.text.trim()
    readonly property var shown: {
        if (root.query !== "")
            return EmojiCatalog.search(root.query)
        if (root.category === "recent")
            return EmojiCatalog.recent
        return EmojiCatalog.emojisOf(root.category)
    }
    readonly property var tabs: {
        const recent = EmojiCatalog.recent.length > 0
                ? [{ key: "recent", titleKey: "emoji_recent", icon: "🕘" }] : []
        return recent.concat(EmojiCatalog.categories)
    }

    signal picked(string emoji)

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        TextField {
            id: search
            objectName: "emojiSearch"
            width: parent.width
            height: 36
            placeholderText: Tr.t("search_emoji")
            placeholderTextColor: AppColors.muted
            color: AppColors.strongText
            font.family: LanguageManager.fontFamily
            font.pixelSize: 14
            leftPadding: 12
            rightPadding: 12
            background: Rectangle {
                radius: 8
                color: AppColors.background
                border.width: search.activeFocus ? 1.2 : 0.9
                border.color: search.activeFocus ? AppColors.primary : AppColors.faintBorder
            }
        }
        ListView {
            id: tabsView
            objectName: "emojiCategories"
            width: parent.width
            height: 34
            orientation: ListView.Horizontal
            spacing: 4
            clip: true
            visible: root.query === ""
            model: root.tabs
            delegate: Rectangle {
                id: tab
                required property var modelData
                readonly property bool selected: root.category === modelData.key
                objectName: "emojiCategory_" + modelData.key
                width: 38
                height: 34
                radius: 8
                color: selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12) : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: tab.modelData.icon
                    font.pixelSize: 18
                    font.family: "Noto Color Emoji"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.category = tab.modelData.key
                    ToolTip.visible: containsMouse
                    ToolTip.text: Tr.t(tab.modelData.titleKey)
                    hoverEnabled: true
                }
            }
        }
        AppText {
            width: parent.width
            visible: root.query !== "" && root.shown.length === 0
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("no_emoji_found")
            color: AppColors.muted
        }
        // Qt 6.4's modal popups hand the wheel to none of their items.
        FieldScroller { target: grid }
        GridView {
            id: grid
            objectName: "emojiGrid"
            width: parent.width
            height: parent.height - search.height - (tabsView.visible ? tabsView.height + 8 : 0) - 8
            cellWidth: Math.floor(width / Math.max(1, Math.floor(width / 44)))
            cellHeight: 44
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.shown
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Item {
                id: cell
                required property string modelData
                objectName: "emoji_" + modelData
                width: (GridView.view as GridView).cellWidth
                height: (GridView.view as GridView).cellHeight
                Rectangle {
                    anchors.centerIn: parent
                    width: 38
                    height: 38
                    radius: 8
                    color: cellMouse.containsMouse ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08) : "transparent"
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.modelData
                    font.pixelSize: 24
                    font.family: "Noto Color Emoji"
                }
                MouseArea {
                    id: cellMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        EmojiCatalog.remember(cell.modelData)
                        root.picked(cell.modelData)
                    }
                }
            }
        }
    }
}
