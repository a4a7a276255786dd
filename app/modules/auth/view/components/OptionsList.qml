pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core

// A static picture of the library section; literal English, no behaviour.
Rectangle {
    implicitWidth: 210
    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: AppColors.surface
    border.color: AppColors.faintBorder

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 4
        Text {
            text: Tr.t("library").toUpperCase()
            color: AppColors.muted
            font.family: LanguageManager.fontFamily
            font.pixelSize: 10
            font.letterSpacing: 1.5
            bottomPadding: 4
        }
        Repeater {
            model: [
                { key: "all_bookmarks", icon: "assets/icons/bookmark.svg", on: true },
                { key: "unsorted", icon: "assets/icons/random.svg", on: false },
                { key: "pinned", icon: "assets/icons/pin.svg", on: false }
            ]
            Rectangle {
                id: option
                required property var modelData
                width: column.width
                height: 30
                radius: 8
                color: option.modelData.on ? AppColors.primary : "transparent"
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    spacing: 8
                    SvgIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 14
                        path: option.modelData.icon
                        color: option.modelData.on ? AppColors.onHighlight : AppColors.softIcon
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t(option.modelData.key)
                        color: option.modelData.on ? AppColors.onHighlight : AppColors.strongText
                        font.family: LanguageManager.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
