import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections
import Brinka.Items

// One item in the grid: its image with the pin badge and the collection
// chip, the platform, the title on up to two lines, its tags, and on wider
// windows the description's first line, the date and actions. The search's
// matches are marked in the title and the description.
CardFrame {
    id: root

    property var item
    // The date and action row shows from 800 wide.
    property bool showFooter: true

    Item {
        anchors.fill: parent
        anchors.margins: 1

        ItemThumbnail {
            id: thumb
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: text.top
            anchors.margins: 8
            url: root.item && root.item.thumbnailUrl ? root.item.thumbnailUrl : ""

            // The badges and marks are built only for the items that show
            // them: most cards have none.
            Loader {
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: 6
                active: !!(root.item && root.item.isPinned)
                sourceComponent: PinnedContainer {}
            }
            Loader {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.margins: 6
                active: !!(root.item && root.item.linkGone)
                sourceComponent: BrokenLinkBadge {}
            }
            Loader {
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                anchors.margins: 6
                active: !!(root.item && (root.item.waiting || root.item.conflicted))
                sourceComponent: ItemStateMarks {}
                onLoaded: (item as ItemStateMarks).item = Qt.binding(() => root.item)
            }
            Loader {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 6
                width: Math.min(implicitWidth, parent.width * 0.6)
                active: !!(root.item && root.item.collectionName)
                sourceComponent: CollectionChip {}
                onLoaded: (item as CollectionChip).name = Qt.binding(() => root.item ? root.item.collectionName : "")
            }
        }
        ColumnLayout {
            id: text
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: root.showFooter ? 4 : 10
            spacing: 4

            Loader {
                Layout.fillWidth: true
                active: !!(root.item && root.item.platform)
                visible: active
                sourceComponent: PlatformRow {}
                onLoaded: (item as PlatformRow).item = Qt.binding(() => root.item)
            }
            ItemTitleRow {
                item: root.item
                Layout.fillWidth: true
            }
            AppText {
                objectName: "cardDescription"
                visible: root.showFooter && text !== ""
                Layout.fillWidth: true
                text: root.item && root.item.description
                      ? UiKit.highlightMatches(root.item.description, Items ? Items.searchQ : "",
                                               AppColors.accentText)
                      : ""
                // Escaped by highlightMatches: the only markup is the marks.
                textFormat: Text.StyledText
                textStyle: AppTextStyles.label
                color: AppColors.softIcon
                font.family: UiKit.fontFamilyForText(root.item && root.item.description ? root.item.description : "")
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ItemSnippet { item: root.item; Layout.fillWidth: true }
            CardTags {
                objectName: "cardTags"
                Layout.fillWidth: true
                tags: root.item && root.item.tags ? root.item.tags : []
            }
            Rectangle {
                visible: root.showFooter
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppColors.faintBorder
            }
            RowLayout {
                objectName: "cardFooter"
                visible: root.showFooter
                Layout.fillWidth: true
                AppText {
                    text: root.item && root.item.createdAt ? UiKit.formatDate(root.item.createdAt) : ""
                    textStyle: AppTextStyles.label
                    color: AppColors.muted
                    wrapMode: Text.NoWrap
                }
                Item { Layout.fillWidth: true }
                ItemActions { item: root.item }
            }
        }
    }
}
