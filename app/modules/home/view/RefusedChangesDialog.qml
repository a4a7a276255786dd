pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Brinka.Core

// The changes the backend refused: each with what it changed and why it was
// refused, and a way to discard it (the row goes back to the backend's
// version); "Try again" sends what waits once more and keeps the list, with
// the button busy, until that is done: what is refused again stays listed.
// It closes by itself once nothing refused is left.
Item {
    id: root

    readonly property var entries: Outbox ? Outbox.refused : []
    readonly property bool retrying: Outbox ? Outbox.retrying : false
    // What the list shows while the changes go out again.
    property var shownWhileRetrying: []
    readonly property var shown: root.retrying ? root.shownWhileRetrying : root.entries

    function closeWhenNothingIsLeft() {
        if (!root.retrying && root.entries.length === 0)
            root.closeRequested(undefined)
    }

    signal closeRequested(var result)

    // What a change is about: its label, else a text for its kind.
    function kindText(kind) {
        const key = "change_kind_" + String(kind).replace(".", "_")
        const text = Tr.t(key)
        return text !== key ? text : Tr.t("change_kind_other")
    }

    implicitWidth: UiKit.isMobile(Window.width) ? Window.width * 0.9 : 480
    implicitHeight: column.implicitHeight + 40
    onEntriesChanged: closeWhenNothingIsLeft()
    onRetryingChanged: closeWhenNothingIsLeft()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SvgIcon {
                size: 22
                path: "assets/icons/danger.svg"
                color: AppColors.danger
            }
            AppText {
                objectName: "refusedTitle"
                Layout.fillWidth: true
                text: Tr.t("refused_changes_title")
                textStyle: AppTextStyles.title
            }
            IconButton {
                objectName: "refusedCloseButton"
                iconPath: "assets/icons/x.svg"
                tooltip: Tr.t("close")
                shortcut: "Esc"
                onTapped: root.closeRequested(undefined)
            }
        }
        AppText {
            Layout.fillWidth: true
            text: Tr.t("refused_changes_message")
            color: AppColors.muted
        }
        // Qt 6.4's modal popups hand the wheel to none of their items.
        FieldScroller { target: refusedFlick }
        Flickable {
            id: refusedFlick
            objectName: "refusedList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(entryColumn.implicitHeight, 320)
            contentHeight: entryColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: entryColumn
                width: refusedFlick.width
                spacing: 8
                Repeater {
                    model: root.shown
                    delegate: Rectangle {
                        id: entry
                        required property var modelData
                        required property int index
                        objectName: "refusedEntry_" + entry.index
                        width: entryColumn.width
                        implicitHeight: entryRow.implicitHeight + 20
                        radius: 10
                        color: AppColors.background
                        border.color: AppColors.faintBorder
                        border.width: 1

                        RowLayout {
                            id: entryRow
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 10
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText {
                                    objectName: "refusedLabel"
                                    Layout.fillWidth: true
                                    text: entry.modelData.label ? entry.modelData.label
                                                                : root.kindText(entry.modelData.kind)
                                    textStyle: AppTextStyles.labelStrong
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                AppText {
                                    Layout.fillWidth: true
                                    visible: !!entry.modelData.label
                                    text: root.kindText(entry.modelData.kind)
                                    textStyle: AppTextStyles.label
                                    color: AppColors.muted
                                }
                                AppText {
                                    objectName: "refusedError"
                                    Layout.fillWidth: true
                                    text: entry.modelData.error ? entry.modelData.error : ""
                                    textStyle: AppTextStyles.label
                                    color: AppColors.danger
                                }
                            }
                            MainButton {
                                objectName: "discardButton"
                                Layout.alignment: Qt.AlignVCenter
                                implicitHeight: 34
                                actionText: Tr.t("discard")
                                fontPixelSize: 14
                                backgroundColor: "transparent"
                                borderColor: AppColors.danger
                                borderWidth: 1
                                textColor: AppColors.danger
                                Accessible.role: Accessible.Button
                                Accessible.name: Tr.t("discard")
                                active: !root.retrying
                                onClicked: Outbox.discard(entry.modelData.seq)
                            }
                        }
                    }
                }
            }
        }
        MainButton {
            objectName: "tryAgainButton"
            Layout.fillWidth: true
            actionText: Tr.t("try_again")
            isLoading: root.retrying
            onClicked: {
                root.shownWhileRetrying = root.entries
                Outbox.retryRefused()
            }
        }
    }
}
