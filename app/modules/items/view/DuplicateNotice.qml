import QtQuick
import Brinka.Core
import Brinka.Items

// The link is in the library already: where and since when, with the way to
// the saved item and the way to save it again all the same.
Rectangle {
    id: root

    // The check that found it (a DuplicateCheck).
    property DuplicateCheck check: null
    readonly property bool shown: !!root.check && root.check.found

    signal openRequested()
    signal saveAnywayRequested()

    visible: root.shown
    implicitHeight: root.shown ? content.implicitHeight + 24 : 0
    radius: 10
    color: AppColors.warningSoft
    border.width: 1
    border.color: AppColors.warning

    Column {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10

        AppText {
            objectName: "duplicateMessage"
            width: parent.width
            textFormat: Text.PlainText
            text: root.check ? Tr.t("already_saved_in")
                               .arg(root.check.collectionName !== "" ? root.check.collectionName : Tr.t("unsorted"))
                               .arg(root.check.savedOn) : ""
            color: AppColors.strongText
            font.weight: Font.Medium
        }
        Flow {
            width: parent.width
            spacing: 10
            MainButton {
                objectName: "openDuplicateButton"
                actionText: Tr.t("open_it")
                implicitHeight: 38
                backgroundColor: "transparent"
                textColor: AppColors.strongText
                borderColor: AppColors.strongBorder
                borderWidth: 1
                fontPixelSize: 14
                onClicked: root.openRequested()
            }
            MainButton {
                objectName: "saveAnywayButton"
                actionText: Tr.t("save_anyway")
                implicitHeight: 38
                fontPixelSize: 14
                onClicked: root.saveAnywayRequested()
            }
        }
    }
}
