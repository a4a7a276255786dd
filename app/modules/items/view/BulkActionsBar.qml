import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Items

// Delete and move for the selected items, their count and the way out of
// selection mode.
Rectangle {
    id: root

    property ItemSelection selection

    signal deleteRequested()
    signal moveRequested()

    implicitHeight: 48
    radius: 12
    color: AppColors.surface
    border.color: AppColors.amberAccent
    border.width: 1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        IconButton {
            objectName: "bulkDeleteButton"
            iconPath: "assets/icons/delete.svg"
            color: AppColors.danger
            tooltip: Tr.t("bulk_delete")
            shortcut: "Del"
            onTapped: root.deleteRequested()
        }
        IconButton {
            objectName: "bulkMoveButton"
            iconPath: "assets/icons/edit.svg"
            tooltip: Tr.t("bulk_edit")
            onTapped: root.moveRequested()
        }
        Item { Layout.fillWidth: true }
        AppText {
            objectName: "selectedCount"
            text: Tr.t("selected_count", [root.selection ? root.selection.count : 0])
            textStyle: AppTextStyles.labelStrong
            wrapMode: Text.NoWrap
        }
        IconButton {
            objectName: "cancelSelectionButton"
            iconPath: "assets/icons/x.svg"
            tooltip: Tr.t("cancel_selection")
            shortcut: "Esc"
            onTapped: root.selection.clear()
        }
    }
}
