import QtQuick
import Brinka.Core
import Brinka.Items

// The title of a card in one line with the external-link icon; a tap opens
// the link. The font follows the title's writing direction.
Item {
    id: root

    property var item
    // The list card puts the icon first, the grid card after the title.
    property bool iconFirst: false

    implicitHeight: 22

    Row {
        anchors.fill: parent
        spacing: 6
        SvgIcon {
            visible: root.iconFirst
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            path: "assets/icons/external-link.svg"
            color: AppColors.muted
        }
        AppText {
            objectName: "itemTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 20)
            text: root.item ? root.item.displayTitle : ""
            textStyle: AppTextStyles.subtitle
            font.family: root.item && root.item.titleIsRtl ? "IBMPlexSansArabic" : "FrauncesRegular"
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        SvgIcon {
            visible: !root.iconFirst
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            path: "assets/icons/external-link.svg"
            color: AppColors.muted
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (root.item && root.item.url)
                Dialogs.launchUrlHelper(root.item.url)
        }
    }
}
