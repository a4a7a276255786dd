import QtQuick
import Brinka.Core

// A choice tile of the settings tab: a glyph or icon over a label; the
// selected tile has a primary border and bold text in the accent text colour.
Rectangle {
    id: root

    property string glyph
    property string iconPath
    property string label
    property bool selected: false

    signal tapped()

    implicitHeight: 84
    radius: 12
    color: selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.06)
                    : AppColors.background
    border.width: selected ? 1.6 : 1
    border.color: selected ? AppColors.primary : AppColors.faintBorder
    Behavior on border.color { ColorAnimation { duration: 250 } }
    Behavior on color { ColorAnimation { duration: 250 } }

    Column {
        anchors.centerIn: parent
        width: parent.width - 12
        spacing: 6
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.glyph !== ""
            text: root.glyph
            font.pixelSize: 24
            wrapMode: Text.NoWrap
        }
        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.iconPath !== ""
            size: 24
            path: root.iconPath
            color: root.selected ? AppColors.accentText : AppColors.softIcon
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            textStyle: AppTextStyles.body
            color: root.selected ? AppColors.accentText : AppColors.strongText
            font.weight: root.selected ? Font.Bold : Font.Normal
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
