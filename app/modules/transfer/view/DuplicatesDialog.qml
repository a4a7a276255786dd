pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brinka.Core
import Brinka.Transfer

// The links saved more than once, one group per address, newest first in a
// group. "Keep this one" deletes the others of its group.
Item {
    id: root

    readonly property alias duplicates: duplicates
    readonly property real screenHeight: Window.height > 0 ? Window.height : 800

    signal closeRequested(var result)

    function keep(id) {
        Dialogs.showAlertDialog(DialogType.Delete).then(function(confirmed) {
            if (confirmed === true)
                duplicates.keepOne(id)
        })
    }

    implicitWidth: UiKit.isMobile(Window.width) ? Window.width * 0.9 : 600
    implicitHeight: Math.min(root.screenHeight * 0.85,
                             Math.max(root.screenHeight * 0.3, header.implicitHeight + list.contentHeight + 72))

    DuplicatesModel {
        id: duplicates
        onKeepFailed: Dialogs.showCustomToast(Tr.t("keep_failed"), ToastType.Error)
    }
    Component.onCompleted: duplicates.reload()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        ColumnLayout {
            id: header
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                AppText {
                    Layout.fillWidth: true
                    text: Tr.t("duplicates")
                    textStyle: AppTextStyles.title
                }
                IconButton {
                    objectName: "duplicatesCloseButton"
                    iconPath: "assets/icons/x.svg"
                    tooltip: Tr.t("close")
                    shortcut: "Esc"
                    onTapped: root.closeRequested(undefined)
                }
            }
            AppText {
                Layout.fillWidth: true
                text: Tr.t("duplicates_sub")
                color: AppColors.muted
            }
        }

        AppText {
            objectName: "noDuplicates"
            Layout.fillWidth: true
            visible: duplicates.loaded && duplicates.count === 0
            text: Tr.t("no_duplicates")
            color: AppColors.muted
        }

        // Qt 6.4's modal popups hand the wheel to none of their items.
        FieldScroller { target: list }
        ListView {
            id: list
            objectName: "duplicatesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: duplicates
            ScrollBar.vertical: ScrollBar {}

            section.property: "group"
            section.delegate: AppText {
                required property string section
                width: ListView.view.width
                topPadding: 12
                bottomPadding: 2
                text: section
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: AppColors.accentText
                font.weight: Font.Medium
            }

            delegate: Rectangle {
                id: row
                required property string itemId
                required property string displayTitle
                required property string url
                required property string collectionName
                required property string savedOn

                width: ListView.view.width
                implicitHeight: rowLayout.implicitHeight + 16
                radius: 8
                color: AppColors.surface
                border.width: 1
                border.color: AppColors.faintBorder

                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 10
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            text: row.displayTitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppColors.strongText
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: (row.collectionName !== "" ? row.collectionName : Tr.t("unsorted"))
                                  + (row.savedOn !== "" ? " · " + row.savedOn : "")
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: AppColors.muted
                            font.pixelSize: 13
                        }
                    }
                    MainButton {
                        objectName: "keepButton_" + row.itemId
                        actionText: Tr.t("keep_this_one")
                        implicitHeight: 36
                        fontPixelSize: 14
                        onClicked: root.keep(row.itemId)
                    }
                }
            }
        }
    }
}
