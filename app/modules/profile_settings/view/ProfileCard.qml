import QtQuick
import Brinka.Core

// A titled card of the profile page.
Rectangle {
    id: root

    property string title
    property string subtitle
    property color titleColor: AppColors.strongText
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: AppColors.surface
    border.width: 1
    border.color: AppColors.faintBorder

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 12
        AppText {
            width: parent.width
            text: root.title
            textStyle: AppTextStyles.subtitle
            color: root.titleColor
        }
        AppText {
            width: parent.width
            visible: root.subtitle !== ""
            text: root.subtitle
            textStyle: AppTextStyles.body
            color: AppColors.muted
        }
        Column {
            id: body
            width: parent.width
            spacing: 12
        }
    }
}
