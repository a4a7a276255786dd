import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Items

// A labelled list of removable chips with an add pill that turns into a
// small field. An entry is trimmed and kept once (exact comparison).
Column {
    id: root

    property string labelKey
    property string addKey
    property string hintKey
    property real fieldWidth: 100
    property var entries: []
    property bool adding: false

    signal added(string entry, var list)
    signal removed(string entry)

    function startAdding() {
        adding = true
        input.text = ""
        input.forceActiveFocus()
    }
    function commit() {
        if (!adding)
            return
        const next = ItemForms.withEntry(entries, input.text)
        const entry = input.text.trim()
        input.text = ""
        adding = false
        if (next.length !== entries.length)
            added(entry, next)
    }

    spacing: 8

    AppText {
        width: root.width
        text: Tr.t(root.labelKey)
        textStyle: AppTextStyles.labelStrong
        color: AppColors.softIcon
    }
    Flow {
        width: root.width
        spacing: 8
        // Qt 6.4's qmllint sees no ids from outside a component: the marked lines read them.
        Repeater {
            model: root.entries
            TagChip {
                required property string modelData
                objectName: "chip_" + modelData
                label: modelData
                onRemoveClicked: root.removed(modelData) // qmllint disable unqualified
            }
        }
        Item {
            width: root.adding ? root.fieldWidth : pill.width
            height: 32
            Rectangle {
                id: pill
                objectName: "addPill"
                width: pillRow.implicitWidth + 20
                height: 32
                radius: 16
                opacity: root.adding ? 0 : 1
                visible: opacity > 0
                color: "transparent"
                border.width: 1
                border.color: AppColors.faintBorder
                Behavior on opacity { NumberAnimation { duration: 200 } }
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 4
                    SvgIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 14
                        path: "assets/icons/plus.svg"
                        color: AppColors.softIcon
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t(root.addKey)
                        textStyle: AppTextStyles.label
                        color: AppColors.softIcon
                        wrapMode: Text.NoWrap
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !root.adding
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.startAdding()
                }
            }
            TextField {
                id: input
                objectName: "entryField"
                width: root.fieldWidth
                height: 32
                opacity: root.adding ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                placeholderText: Tr.t(root.hintKey)
                placeholderTextColor: AppColors.muted
                color: AppColors.strongText
                font.family: LanguageManager.fontFamily
                font.pixelSize: 13
                leftPadding: 10
                rightPadding: 10
                topPadding: 4
                bottomPadding: 4
                inputMethodHints: Qt.ImhNoAutoUppercase
                EnterKey.type: Qt.EnterKeyDone
                background: Rectangle {
                    radius: 8
                    color: AppColors.background
                    border.width: 1
                    border.color: input.activeFocus ? AppColors.primary : AppColors.faintBorder
                }
                onAccepted: root.commit()
                // Tapping elsewhere takes the focus and ends the adding.
                onActiveFocusChanged: if (!activeFocus) root.commit()
            }
        }
    }
}
