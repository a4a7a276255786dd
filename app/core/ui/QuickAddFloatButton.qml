import QtQuick
import Brinka.Core

// A static badge that shows the quick-add shortcut; it does nothing.
Rectangle {
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 44
    radius: 12
    color: AppColors.surface
    border.color: AppColors.faintBorder

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            width: 28
            height: 28
            radius: 8
            color: AppColors.primary
            SvgIcon {
                anchors.centerIn: parent
                size: 16
                path: "assets/icons/stars.svg"
                color: AppColors.amberAccent
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("quick_add").toUpperCase()
            color: AppColors.strongText
            font.family: LanguageManager.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.letterSpacing: 1
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: keys.implicitWidth + 12
            height: 22
            radius: 6
            color: AppColors.background
            Text {
                id: keys
                objectName: "quickAddKeys"
                anchors.centerIn: parent
                text: UiKit.shortcutLabel("Ctrl+Shift+S")
                color: AppColors.softIcon
                font.pixelSize: 11
            }
        }
    }
}
