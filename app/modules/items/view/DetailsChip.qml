import QtQuick
import Brinka.Core

// A chip of the details sheet: an emoji, an icon or a colour swatch, then a
// label.
Rectangle {
    id: root

    property string emoji: ""
    property string iconPath: ""
    property string label: ""
    property color swatch: "transparent"

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    radius: 14
    color: AppColors.background
    border.color: AppColors.faintBorder

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            textFormat: Text.PlainText
            visible: root.emoji !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.emoji
            font.pixelSize: 13
        }
        Rectangle {
            objectName: "chipSwatch"
            visible: root.swatch.a > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            radius: 6
            color: root.swatch
            border.color: AppColors.faintBorder
        }
        SvgIcon {
            visible: root.iconPath !== ""
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            path: root.iconPath
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textStyle: AppTextStyles.labelStrong
            wrapMode: Text.NoWrap
        }
    }
}
