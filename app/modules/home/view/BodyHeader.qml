import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Items
import Brinka.Profile
import Brinka.Home

// The desktop header: the add buttons in the middle, then search, the offline
// badge, the layout switch and the profile menu.
Item {
    id: root

    ItemAddActions { id: actions }

    property int layoutIndex: 0

    implicitHeight: 64

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        Item { Layout.fillWidth: true }
        NeonQuickAddButton {
            objectName: "headerQuickAddButton"
            label: Tr.t("quick_add")
            subtitle: Tr.t("link")
            iconPath: "assets/icons/stars.svg"
            onTapped: actions.quickAdd()
        }
        NewItemButton {
            objectName: "headerNewItemButton"
            label: Tr.t("new_item_title")
            iconPath: "assets/icons/plus.svg"
            onTapped: actions.newItem()
        }
        Item { Layout.fillWidth: true }
        DesktopSearchBar {}
        OfflineBadge {}
        ItemsLayoutTabs {
            objectName: "headerLayoutTabs"
            currentIndex: root.layoutIndex
            onCurrentIndexChanged: root.layoutIndex = currentIndex
        }
        ProfilePopup {}
    }
}
