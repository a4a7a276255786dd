pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Items

// A labelled list of removable chips with an add pill that turns into a
// small field. An entry is trimmed and kept once (exact comparison). With
// `splitsTags`, the tags' rules instead: a comma ends a tag, a tag is kept
// once in any letter case, Enter adds and the field stays open for the
// next one, and `suggestions` (chosen by a click) are offered meanwhile.
Column {
    id: root

    property string labelKey
    property string addKey
    property string hintKey
    property real fieldWidth: 100
    property var entries: []
    property bool adding: false
    property bool splitsTags: false
    property var suggestions: []
    // The suggestion the arrow keys are on, or -1.
    property int highlighted: -1

    signal added(string entry, var list)
    signal removed(string entry)
    // The tag being typed (the text after the last comma), while adding.
    signal typing(string text)
    signal typingEnded()

    function startAdding() {
        adding = true
        input.text = ""
        input.forceActiveFocus()
        if (splitsTags)
            typing("")
    }
    // Adds the tags `text` holds (all of them when `finished`) and returns
    // what stays in the field.
    function takeTags(text, finished) {
        const taken = ItemForms.takeTags(entries, text, finished)
        if (taken.tags.length !== entries.length)
            added(taken.tags[taken.tags.length - 1], taken.tags)
        return taken.rest
    }
    function commit() {
        if (!adding)
            return
        const text = input.text
        input.text = ""
        adding = false
        if (splitsTags) {
            takeTags(text, true)
            typingEnded()
            return
        }
        const next = ItemForms.withEntry(entries, text)
        if (next.length !== entries.length)
            added(text.trim(), next)
    }
    // Enter: the entry (or the suggestion the arrows are on) is added; tags
    // keep the field open for the next.
    function submit() {
        if (!splitsTags) {
            commit()
            return
        }
        if (highlighted >= 0 && highlighted < suggestions.length) {
            pick(suggestions[highlighted])
            return
        }
        takeTags(input.text, true)
        input.text = ""
        typing("")
    }
    function edit() {
        if (!splitsTags)
            return
        highlighted = -1
        const rest = takeTags(input.text, false)
        if (rest !== input.text)
            input.text = rest
        typing(rest.trim())
    }
    function pick(tag) {
        highlighted = -1
        takeTags(tag, true)
        input.text = ""
        input.forceActiveFocus()
        typing("")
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
        Repeater {
            model: root.entries
            TagChip {
                required property string modelData
                objectName: "chip_" + modelData
                label: modelData
                onRemoveClicked: root.removed(modelData)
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
                // Tab reaches the pill; Enter or Space opens the field.
                activeFocusOnTab: !root.adding
                Keys.onReturnPressed: root.startAdding()
                Keys.onEnterPressed: root.startAdding()
                Keys.onSpacePressed: root.startAdding()
                FocusRing {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 19
                    visible: pill.activeFocus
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
                onAccepted: root.submit()
                onTextEdited: root.edit()
                // Down and Up move through the suggestions; Enter takes one.
                Keys.onDownPressed: root.highlighted = Math.min(root.highlighted + 1, root.suggestions.length - 1)
                Keys.onUpPressed: root.highlighted = Math.max(root.highlighted - 1, -1)
                // Escape drops what is typed; in an empty field it closes the form.
                Keys.onEscapePressed: event => {
                    event.accepted = input.text !== ""
                    input.text = ""
                    if (root.splitsTags)
                        root.typing("")
                }
                // Tapping elsewhere takes the focus and ends the adding.
                onActiveFocusChanged: if (!activeFocus) root.commit()
            }
        }
    }
    // The library's tags offered for the one being typed.
    Flow {
        objectName: "tagSuggestions"
        width: root.width
        spacing: 6
        visible: root.splitsTags && root.adding && root.suggestions.length > 0
        Repeater {
            model: root.splitsTags && root.adding ? root.suggestions : []
            Rectangle {
                id: suggestion
                required property string modelData
                required property int index
                objectName: "suggestion_" + modelData
                width: suggestionLabel.implicitWidth + 20
                height: 26
                radius: 13
                color: "transparent"
                readonly property bool highlighted: root.highlighted === index
                border.width: highlighted ? 2 : 1
                border.color: highlighted ? AppColors.primary : AppColors.faintBorder
                AppText {
                    id: suggestionLabel
                    anchors.centerIn: parent
                    text: "+ " + suggestion.modelData
                    textStyle: AppTextStyles.label
                    color: AppColors.softIcon
                    wrapMode: Text.NoWrap
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.pick(suggestion.modelData)
                }
            }
        }
    }

}
