import QtQuick
import Brinka.Core

// A label over a field.
Column {
    id: root

    property string title
    default property alias content: holder.data

    spacing: 8

    AppText {
        width: root.width
        text: root.title
        textStyle: AppTextStyles.labelStrong
        color: AppColors.softIcon
    }
    Item {
        id: holder
        width: root.width
        implicitHeight: childrenRect.height
        height: childrenRect.height
    }
}
