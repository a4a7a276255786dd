import QtQuick
import Brinka.Core
import Brinka.App

// Nothing to show: the owl, a title and a subtitle, and the add button when
// the page offers one.
Item {
    id: root

    property bool showAddButton: false
    signal addItem()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 360)
        spacing: 12

        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 120
            path: "assets/icons/owl.svg"
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("nothing_saved")
            textStyle: AppTextStyles.title
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("nothing_saved_subtitle")
            color: AppColors.muted
        }
        MainButton {
            objectName: "addFirstItemButton"
            visible: root.showAddButton
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            height: 44
            actionText: Tr.t("add_first_item")
            onClicked: root.addItem()
        }
    }
}
