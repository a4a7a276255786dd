import QtQuick
import Brinka.Core

// A small pill with a muted label.
Rectangle {
    id: root

    property string label
    // A longer label is cut with an ellipsis.
    property real maxWidth: Infinity

    implicitWidth: Math.min(text.implicitWidth + 16, maxWidth)
    implicitHeight: 22
    radius: height / 2
    color: AppColors.background
    border.color: AppColors.faintBorder

    AppText {
        id: text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 16)
        elide: Text.ElideRight
        text: root.label
        textStyle: AppTextStyles.label
        color: AppColors.muted
        wrapMode: Text.NoWrap
        lineHeight: 1
        font.family: UiKit.fontFamilyForText(root.label)
    }
}
