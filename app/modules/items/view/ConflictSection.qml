pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Items

// The conflict notes of an item in its details: for each field both devices
// changed, this device's value and the other device's, with "Keep this"
// (what the item shows now stays) and "Keep mine" (this device's value is
// sent as a new edit).
ColumnLayout {
    id: root

    // The item shown (roles by name); the notes are read again whenever the
    // list publishes a new version of it.
    property var item: ({})
    property var notes: []
    readonly property string itemId: root.item && root.item.id ? String(root.item.id) : ""

    function reload() {
        const asked = root.itemId
        if (asked === "" || !(root.item && root.item.conflicted)) {
            root.notes = []
            return
        }
        // The same notes again keep their rows (and the buttons under the
        // pointer) as they are.
        Items.loadConflicts(asked, function(list) {
            if (root.itemId === asked && JSON.stringify(list) !== JSON.stringify(root.notes))
                root.notes = list
        })
    }
    function resolve(field, keepMine) {
        root.notes = root.notes.filter(note => note.field !== field)
        Items.resolveConflict(root.itemId, field, keepMine)
    }
    // A value as the note keeps it, for people.
    function shownValue(field, value) {
        if (field === "is_pinned")
            return value === "true" ? Tr.t("yes") : Tr.t("no")
        if (value === undefined || value === null || value === "")
            return field === "parent_id" ? Tr.t("unsorted") : Tr.t("conflict_empty_value")
        return value
    }
    function fieldName(field) {
        const key = "conflict_field_" + field
        const text = Tr.t(key)
        return text !== key ? text : field
    }

    objectName: "conflictSection"
    spacing: 10
    visible: root.notes.length > 0
    onItemChanged: root.reload()

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        SvgIcon {
            size: 18
            path: "assets/icons/danger.svg"
            color: AppColors.amberDark
        }
        AppText {
            objectName: "conflictTitle"
            Layout.fillWidth: true
            text: Tr.t("conflict")
            textStyle: AppTextStyles.subtitle
            color: AppColors.amberDark
        }
    }
    AppText {
        Layout.fillWidth: true
        text: Tr.t("conflict_message")
        color: AppColors.muted
    }
    Repeater {
        model: root.notes
        delegate: Rectangle {
            id: note
            required property var modelData
            objectName: "conflict_" + note.modelData.field
            Layout.fillWidth: true
            implicitHeight: noteColumn.implicitHeight + 24
            radius: 10
            color: AppColors.background
            border.color: AppColors.amberAccent
            border.width: 1

            ColumnLayout {
                id: noteColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 6
                AppText {
                    objectName: "conflictField"
                    Layout.fillWidth: true
                    text: root.fieldName(note.modelData.field)
                    textStyle: AppTextStyles.labelStrong
                }
                AppText {
                    objectName: "conflictMine"
                    Layout.fillWidth: true
                    text: Tr.t("conflict_this_device", [root.shownValue(note.modelData.field, note.modelData.mine)])
                }
                AppText {
                    objectName: "conflictTheirs"
                    Layout.fillWidth: true
                    text: Tr.t("conflict_other_device", [root.shownValue(note.modelData.field, note.modelData.theirs)])
                    color: AppColors.muted
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 8
                    MainButton {
                        objectName: "keepThisButton"
                        Layout.fillWidth: true
                        implicitHeight: 36
                        fontPixelSize: 14
                        actionText: Tr.t("keep_this")
                        backgroundColor: "transparent"
                        borderColor: AppColors.amberDark
                        borderWidth: 1
                        textColor: AppColors.amberDark
                        Accessible.role: Accessible.Button
                        Accessible.name: Tr.t("keep_this")
                        onClicked: root.resolve(note.modelData.field, false)
                    }
                    MainButton {
                        objectName: "keepMineButton"
                        Layout.fillWidth: true
                        implicitHeight: 36
                        fontPixelSize: 14
                        actionText: Tr.t("keep_mine")
                        backgroundColor: AppColors.amberDark
                        Accessible.role: Accessible.Button
                        Accessible.name: Tr.t("keep_mine")
                        onClicked: root.resolve(note.modelData.field, true)
                    }
                }
            }
        }
    }
}
