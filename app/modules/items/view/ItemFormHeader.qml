import QtQuick
import Brinka.Core

// The item form's header: icon tile, title and close button.
Item {
    id: root

    property bool editTitle: false

    signal closeClicked()

    implicitHeight: 44

    Rectangle {
        id: tile
        objectName: "itemFormIcon"
        width: 40
        height: 40
        radius: 10
        // Anchored, so the row mirrors in Arabic.
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.1)
        SvgIcon {
            anchors.centerIn: parent
            size: 20
            path: "assets/icons/edit-note.svg"
            color: AppColors.accentText
        }
    }
    AppText {
        objectName: "itemFormTitle"
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: closeButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: Tr.t(root.editTitle ? "edit_item" : "new_item_title")
        textStyle: AppTextStyles.title
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
    }
    CircleButton {
        id: closeButton
        objectName: "closeItemFormButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconPath: "assets/icons/x.svg"
        tooltip: Tr.t("close")
        onTapped: root.closeClicked()
    }
}
