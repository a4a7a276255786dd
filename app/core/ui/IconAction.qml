import QtQuick
import Brinka.Core

// A row of an SVG icon and a label.
Row {
    id: root

    property string iconPath
    property string label
    property color color: AppColors.strongText
    property real size: 18

    spacing: 10

    SvgIcon {
        anchors.verticalCenter: parent.verticalCenter
        size: root.size
        path: root.iconPath
        color: root.color
    }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        color: root.color
        wrapMode: Text.NoWrap
    }
}
