import QtQuick
import QtQuick.Layouts
import Brinka.Core

// A link in one line with copy and open buttons.
Rectangle {
    id: root

    property string link: ""
    property string copiedMessageKey: "link_copied"

    implicitHeight: 40
    radius: 8
    color: AppColors.background
    border.color: AppColors.faintBorder

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 2
        AppText {
            Layout.fillWidth: true
            text: root.link
            textStyle: AppTextStyles.label
            color: AppColors.softIcon
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        IconButton {
            objectName: "copyButton"
            iconPath: "assets/icons/copy.svg"
            iconSize: 15
            tooltip: Tr.t("copy")
            onTapped: {
                UiKit.copyToClipboard(root.link)
                Dialogs.showCustomToast(Tr.t(root.copiedMessageKey), ToastType.Success)
            }
        }
        IconButton {
            objectName: "openButton"
            iconPath: "assets/icons/external-link.svg"
            iconSize: 15
            tooltip: Tr.t("open_link")
            onTapped: Dialogs.launchUrlHelper(root.link)
        }
    }
}
