pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Brinka.Core
import Brinka.Collections

// The collection picker: the collections loaded last, in mobile rows; a tap
// on a row at any depth closes it with that collection.
Item {
    id: root

    readonly property bool mobileLayout: Window.window ? UiKit.isMobile(Window.window.width) : false
    readonly property bool loaded: Collections.getCollectionsStatus === UiStatus.Success
    readonly property bool addFieldShown: pickerController.showAddField

    signal closeRequested(var result)

    function choose(collection) {
        root.closeRequested(collection)
    }

    implicitWidth: root.mobileLayout && Window.window ? Window.window.width * 0.9 : 450
    implicitHeight: 600

    NestedCollectionsController {
        id: pickerController
    }

    Item {
        id: top
        x: 20
        y: 16
        width: root.width - 40
        height: 40
        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("select_collection")
            textStyle: AppTextStyles.title
        }
        ActionButton {
            objectName: "pickerCloseButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconPath: "assets/icons/x.svg"
            onTapped: root.closeRequested(undefined)
        }
    }
    Item {
        id: header
        anchors.top: top.bottom
        anchors.topMargin: 8
        x: 20
        width: root.width - 40
        height: 34
        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("my_collections")
            color: AppColors.muted
            textStyle: AppTextStyles.labelStrong
        }
        NewFolderButton {
            objectName: "pickerNewButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            color: AppColors.isDark ? AppColors.amberAccent : AppColors.primary
            enabled: !root.addFieldShown
            onTapped: pickerController.showAddField = true
        }
    }

    // Qt 6.4's modal popups hand the wheel to none of their items.
    FieldScroller { target: collectionsFlick }
    Flickable {
        id: collectionsFlick
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: 12
        width: root.width - 24
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: body
            width: parent.width
            spacing: 8

            CollectionRowsList {
                objectName: "pickerRows"
                width: parent.width
                visible: root.loaded && count > 0
                model: Collections.rootCollections
                mobileStyle: true
                onCollectionTapped: (collection) => root.choose(collection)
            }
            ComponentSlot {
                width: parent.width
                fillsWidth: true
                active: root.loaded && Collections.rootCollections.count === 0 && !root.addFieldShown
                visible: active
                sourceComponent: CollectionsEmptyState {
                    onCreateRequested: pickerController.showAddField = true
                }
            }
            SizeFadeSwitch {
                x: 8
                width: parent.width - 16
                height: implicitHeight
                shown: root.addFieldShown
                sourceComponent: AddCollectionInputField {
                    objectName: "pickerCollectionField"
                    controller: pickerController
                }
            }
        }
    }
}
