import QtQuick
import QtQuick.Controls
import Brinka.Core

// "Pin this item" with a switch; keeps its own copy of the value.
Item {
    id: root

    property bool isPinned: false
    property bool value: isPinned

    signal changed(bool value)

    onIsPinnedChanged: value = isPinned
    implicitHeight: 36

    SvgIcon {
        id: icon
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        size: 18
        path: root.value ? "assets/icons/pin.svg" : "assets/icons/pin-off.svg"
        color: root.value ? AppColors.primary : AppColors.muted
    }
    AppText {
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: toggle.left
        anchors.verticalCenter: parent.verticalCenter
        text: Tr.t("pin_this_item")
        color: AppColors.muted
        font.pixelSize: 14
        font.weight: Font.DemiBold
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
    Switch {
        id: toggle
        objectName: "pinSwitch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: root.value
        padding: 0
        indicator: Rectangle {
            implicitWidth: 48
            implicitHeight: 28
            radius: 14
            color: toggle.checked ? AppColors.primary : Qt.rgba(AppColors.muted.r, AppColors.muted.g, AppColors.muted.b, 0.3)
            Behavior on color { ColorAnimation { duration: 150 } }
            Rectangle {
                width: 22
                height: 22
                radius: 11
                y: 3
                x: toggle.checked ? parent.width - width - 3 : 3
                color: "white"
                Behavior on x { NumberAnimation { duration: 150 } }
            }
        }
        onToggled: {
            root.value = checked
            root.changed(checked)
        }
    }
}
