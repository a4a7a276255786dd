import QtQuick
import Brinka.Core

// A removable pill: the label and a close icon.
Rectangle {
    id: root

    property string label

    signal removeClicked()

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 28
    radius: 32
    color: AppColors.tintedPlaceholder
    border.width: 0.3
    border.color: AppColors.hoverBorder

    Row {
        id: row
        x: LanguageManager.isAr ? 4 : 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textStyle: AppTextStyles.label
            color: AppColors.highlight
            wrapMode: Text.NoWrap
        }
        SvgIcon {
            objectName: "chipRemove"
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            path: "assets/icons/x.svg"
            color: AppColors.highlight
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: root.removeClicked()
            }
        }
    }
}
