pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Collections
import Brinka.Items

// The category entries: all bookmarks, unsorted, pinned, broken links. Choosing one
// leaves the collection that was open and shows that category.
Item {
    id: root

    property NestedCollectionsController controller: null
    property bool vertical: true
    property real spacing: 4
    // Draws one entry instead of the standard row; its root item declares
    // `property var entry` ({ titleKey, icon, category, index }) and
    // `property bool selected`, which are kept current.
    property Component entryDelegate: null

    readonly property var entries: [
        { index: 0, titleKey: "all_bookmarks", icon: "assets/icons/elements.svg", category: ItemCategory.All },
        { index: 1, titleKey: "unsorted", icon: "assets/icons/random.svg", category: ItemCategory.Unsorted },
        { index: 2, titleKey: "pinned", icon: "assets/icons/pin.svg", category: ItemCategory.Pinned },
        { index: 3, titleKey: "broken_links", icon: "assets/icons/link.svg", category: ItemCategory.Broken }
    ]

    function choose(entry) {
        if (root.controller)
            root.controller.selectedTabIndex = entry.index
        Collections.setCollectionOfInterest(null)
        if (Items.hasFilter)
            Items.setCategory(entry.category)
    }

    implicitWidth: flow.implicitWidth
    implicitHeight: flow.implicitHeight

    Grid {
        id: flow
        width: root.vertical ? root.width : implicitWidth
        columns: root.vertical ? 1 : root.entries.length
        rowSpacing: root.spacing
        columnSpacing: root.spacing

        Repeater {
            model: root.entries
            delegate: Item {
                id: slot
                required property var modelData
                readonly property bool selected: root.controller
                                                 && root.controller.selectedTabIndex === modelData.index
                objectName: "categoryTab_" + modelData.titleKey
                width: root.vertical ? flow.width : custom.implicitWidth
                height: root.entryDelegate ? custom.implicitHeight : 40

                Loader {
                    id: custom
                    active: root.entryDelegate !== null
                    sourceComponent: root.entryDelegate
                    onLoaded: {
                        item.entry = Qt.binding(() => slot.modelData)
                        item.selected = Qt.binding(() => slot.selected)
                    }
                }
                Rectangle {
                    visible: root.entryDelegate === null
                    anchors.fill: parent
                    radius: 8
                    color: slot.selected ? AppColors.highlight
                                         : hover.hovered ? Qt.rgba(AppColors.highlight.r, AppColors.highlight.g,
                                                                   AppColors.highlight.b, 0.12)
                                                         : "transparent"
                    IconAction {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        iconPath: slot.modelData.icon
                        label: Tr.t(slot.modelData.titleKey)
                        size: 18
                        color: slot.selected ? AppColors.onHighlight : AppColors.sidebarMuted
                    }
                }
                HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: root.choose(slot.modelData) }
                // Tab reaches each category; Enter or Space chooses it.
                activeFocusOnTab: true
                Keys.onReturnPressed: root.choose(slot.modelData)
                Keys.onEnterPressed: root.choose(slot.modelData)
                Keys.onSpacePressed: root.choose(slot.modelData)
                FocusRing {
                    anchors.fill: parent
                    radius: 10
                    visible: slot.activeFocus
                }
            }
        }
    }
}
