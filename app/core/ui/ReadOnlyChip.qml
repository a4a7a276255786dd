import QtQuick
import Brinka.Core

// A small pill with a muted label.
Rectangle {
    id: root

    property string label

    implicitWidth: text.implicitWidth + 16
    implicitHeight: 22
    radius: height / 2
    color: AppColors.background
    border.color: AppColors.faintBorder

    AppText {
        id: text
        anchors.centerIn: parent
        text: root.label
        textStyle: AppTextStyles.label
        color: AppColors.muted
        wrapMode: Text.NoWrap
        lineHeight: 1
        font.family: UiKit.fontFamilyForText(root.label)
    }
}
