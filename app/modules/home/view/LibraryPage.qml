import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections
import Brinka.Items
import Brinka.Home

// The mobile library: category chips with a search box that unfolds over
// them, the pinned collections, the breadcrumb with the grid/list switch,
// and the items.
Item {
    id: root

    property int layoutIndex: 0
    property bool searchActive: false
    readonly property alias searchText: field.text
    readonly property alias controller: libraryController

    function activateSearch() {
        root.searchActive = true
        focusLater.restart()
    }
    function clearSearchAndCollapse() {
        if (!root.searchActive)
            return
        root.searchActive = false
        field.clear()
    }
    function closeTapped() {
        if (field.text !== "") {
            field.clear()
            field.forceActiveFocus()
        } else {
            root.clearSearchAndCollapse()
        }
    }

    NestedCollectionsController { id: libraryController }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.visible
        onActivated: root.searchActive ? field.forceActiveFocus() : root.activateSearch()
    }
    SearchDebouncer {
        id: debounce
        onClearedElsewhere: field.clear()
    }
    Timer {
        id: focusLater
        interval: 150
        onTriggered: {
            if (root.searchActive)
                field.forceActiveFocus()
        }
    }
    Component.onDestruction: {
        debounce.stop()
        focusLater.stop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Item {
            id: topBar
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            // The chips keep clear of the search button: on a narrow phone
            // the last of them scrolls into view rather than under it.
            Flickable {
                id: chipsArea
                objectName: "libraryChipsArea"
                readonly property bool mirrored: LanguageManager.isAr
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.rightMargin: 40 + 8 // the folded search box and a gap
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: root.searchActive ? -12 : 0
                height: chips.height
                contentWidth: chips.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentWidth > width
                clip: true
                opacity: root.searchActive ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                Behavior on anchors.verticalCenterOffset { NumberAnimation { duration: 200 } }
                // In Arabic the first chip stands at the right.
                function startAtFirst() {
                    contentX = mirrored ? Math.max(0, contentWidth - width) : 0
                }
                onWidthChanged: startAtFirst()
                onContentWidthChanged: startAtFirst()
                onMirroredChanged: startAtFirst()

                CategoryTabs {
                    id: chips
                    objectName: "libraryChips"
                    x: chipsArea.mirrored ? Math.max(0, chipsArea.width - width) : 0
                    vertical: false
                    spacing: 6
                    controller: libraryController
                    entryDelegate: Component {
                        Rectangle {
                            id: chip
                            property var entry: ({})
                            property bool selected: false
                            implicitWidth: chipRow.implicitWidth + 20
                            implicitHeight: 34
                            radius: 17
                            color: selected ? AppColors.primary : AppColors.surface
                            border.color: selected ? AppColors.primary : AppColors.faintBorder
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 6
                                SvgIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    size: 14
                                    path: chip.entry.icon || ""
                                    color: chip.selected ? AppColors.onPrimary : AppColors.muted
                                }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: Tr.t(chip.entry.titleKey || "")
                                    textStyle: AppTextStyles.labelStrong
                                    color: chip.selected ? AppColors.onPrimary : AppColors.strongText
                                    wrapMode: Text.NoWrap
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                id: searchBox
                objectName: "librarySearchBox"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 40
                width: root.searchActive ? topBar.width : 40
                radius: 10
                color: AppColors.surface
                border.color: field.activeFocus ? AppColors.primary : AppColors.faintBorder
                clip: true
                Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

                IconButton {
                    id: searchButton
                    objectName: "librarySearchButton"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    iconPath: "assets/icons/search.svg"
                    tooltip: Tr.t("search")
                    shortcut: "Ctrl+F"
                    color: root.searchActive ? AppColors.primary : AppColors.softIcon
                    onTapped: {
                        if (!root.searchActive)
                            root.activateSearch()
                    }
                }
                TextField {
                    id: field
                    objectName: "librarySearchField"
                    visible: root.searchActive
                    anchors.left: searchButton.right
                    anchors.right: closeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: Tr.t("search_placeholder")
                    placeholderTextColor: AppColors.muted
                    color: AppColors.strongText
                    font.family: LanguageManager.fontFamily
                    font.pixelSize: 14
                    background: null
                    leftPadding: 0
                    EnterKey.type: Qt.EnterKeySearch
                    onTextChanged: debounce.changed(text)
                }
                IconButton {
                    id: closeButton
                    objectName: "librarySearchClose"
                    visible: root.searchActive
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconPath: "assets/icons/x.svg"
                    tooltip: field.text !== "" ? Tr.t("clear_search") : Tr.t("close")
                    onTapped: root.closeTapped()
                }
            }
        }
        PinnedCollectionsList {
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            CollectionsBreadcrumb {
                Layout.fillWidth: true
            }
            ItemsLayoutTabs {
                objectName: "libraryLayoutTabs"
                currentIndex: root.layoutIndex
                onCurrentIndexChanged: root.layoutIndex = currentIndex
            }
        }
        ItemsListView {
            objectName: "libraryItems"
            Layout.fillWidth: true
            Layout.fillHeight: true
            layoutIndex: root.layoutIndex
            padding: 0
            showAddButton: false
        }
        // Keeps the last items above the floating navigation bar.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 96
        }
    }
}
