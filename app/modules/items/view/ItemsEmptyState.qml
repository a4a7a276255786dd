import QtQuick
import Brinka.Core

// Nothing to show: the owl, a title and a subtitle, and the add button when
// the page offers one. A search that matched nothing says so and offers to
// clear it instead.
Item {
    id: root

    property bool showAddButton: false
    // The search in force; "" when none.
    property string searchText: ""
    readonly property bool searching: searchText !== ""
    signal addItem()
    signal clearSearch()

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
            objectName: "emptyStateTitle"
            text: root.searching ? Tr.t("no_links_match", [root.searchText]) : Tr.t("nothing_saved")
            textStyle: AppTextStyles.title
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.searching ? Tr.t("no_links_match_subtitle") : Tr.t("nothing_saved_subtitle")
            color: AppColors.muted
        }
        MainButton {
            objectName: "addFirstItemButton"
            visible: root.showAddButton && !root.searching
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            height: 44
            actionText: Tr.t("add_first_item")
            onClicked: root.addItem()
        }
        MainButton {
            objectName: "clearSearchButton"
            visible: root.searching
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            height: 44
            actionText: Tr.t("clear_search")
            onClicked: root.clearSearch()
        }
    }
}
