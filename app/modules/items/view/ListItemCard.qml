import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections
import Brinka.Items

// One item in the list: the image box, the platform, the title, the tags on
// desktop widths, and the date with the actions. A tap on the card opens the
// details.
CardFrame {
    id: root

    property var item
    property bool showTags: true

    signal opened()
    signal longPressed()

    implicitHeight: 136

    MouseArea {
        anchors.fill: parent
        onClicked: root.opened()
        onPressAndHold: root.longPressed()
    }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 12

        ItemThumbnail {
            Layout.preferredWidth: 100
            Layout.preferredHeight: 120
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
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 6
                active: !!(root.item && (root.item.waiting || root.item.conflicted))
                sourceComponent: ItemStateMarks {}
                onLoaded: (item as ItemStateMarks).item = Qt.binding(() => root.item)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 6
            PlatformRow { item: root.item }
            ItemTitleRow {
                Layout.fillWidth: true
                item: root.item
                iconFirst: true
            }
            ItemSnippet { item: root.item; Layout.fillWidth: true }
            Flow {
                objectName: "listTags"
                Layout.fillWidth: true
                spacing: 6
                visible: root.showTags && !!(root.item && root.item.tags && root.item.tags.length > 0)
                Repeater {
                    model: root.showTags && root.item && root.item.tags ? root.item.tags : []
                    delegate: ReadOnlyChip {
                        required property string modelData
                        label: modelData
                    }
                }
            }
            Item { Layout.fillHeight: true }
            RowLayout {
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
