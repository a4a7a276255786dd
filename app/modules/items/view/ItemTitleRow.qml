import QtQuick
import Brinka.Core
import Brinka.Items

// The title of a card, on up to `maxLines` lines, with the external-link
// icon and, when the item has a colour, a dot of it first; a tap opens the
// link. The font follows the title's writing direction; the search's matches
// are marked.
Item {
    id: root

    property var item
    // The list card puts the icon first, the grid card after the title.
    property bool iconFirst: false
    property int maxLines: 2
    readonly property string colorKey: root.item && root.item.color ? root.item.color : ""
    readonly property string colorNameKey: UiKit.colorNameKey(root.colorKey)
    readonly property real lineHeight: Math.max(22, title.implicitHeight / Math.max(1, title.lineCount))
    // What the dot and the icons take beside the title (never read from the
    // title's own position: that moves with its width in Arabic).
    readonly property real besideTitle: (dot.visible ? 16 : 0) + 20

    implicitHeight: Math.max(22, title.implicitHeight)

    Rectangle {
        id: dot
        objectName: "itemColorDot"
        visible: root.colorNameKey !== ""
        anchors.left: parent.left
        y: (root.lineHeight - height) / 2
        width: visible ? 10 : 0
        height: 10
        radius: 5
        color: visible ? root.colorKey : "transparent"
        border.color: AppColors.faintBorder
        Accessible.role: Accessible.StaticText
        Accessible.name: visible ? Tr.t("color_label") + ": " + Tr.t(root.colorNameKey) : ""
    }
    SvgIcon {
        id: leadingIcon
        visible: root.iconFirst
        anchors.left: dot.right
        anchors.leftMargin: dot.visible ? 6 : 0
        y: (root.lineHeight - size) / 2
        size: 14
        path: "assets/icons/external-link.svg"
        color: AppColors.muted
    }
    AppText {
        id: title
        objectName: "itemTitle"
        anchors.left: root.iconFirst ? leadingIcon.right : dot.right
        anchors.leftMargin: root.iconFirst || dot.visible ? 6 : 0
        width: Math.max(0, Math.min(implicitWidth, root.width - root.besideTitle))
        text: UiKit.highlightMatches(root.item ? root.item.displayTitle : "",
                                     Items ? Items.searchQ : "", AppColors.accentText)
        // Escaped by highlightMatches: the only markup is the marks.
        textFormat: Text.StyledText
        textStyle: AppTextStyles.subtitle
        // Two lines of a title hold together tighter than body text.
        lineHeight: 1.2
        font.family: root.item && root.item.titleIsRtl ? "IBMPlexSansArabic" : "FrauncesRegular"
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: root.maxLines
    }
    SvgIcon {
        visible: !root.iconFirst
        anchors.left: title.right
        anchors.leftMargin: 6
        y: (root.lineHeight - size) / 2
        size: 14
        path: "assets/icons/external-link.svg"
        color: AppColors.muted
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
