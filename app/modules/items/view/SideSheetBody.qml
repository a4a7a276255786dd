import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Items

// The rows of the details sheet, top to bottom: the conflict notes (when
// there are some), preview, chips, title, address, the reader's button,
// description, tags, related links, the readable copy and the times.
ColumnLayout {
    id: root

    property var item: ({})
    property string bodyFont: "FrauncesRegular"
    readonly property string url: root.item && root.item.url ? root.item.url : ""

    spacing: 16

    ConflictSection {
        Layout.fillWidth: true
        item: root.item
    }
    Item {
        objectName: "detailsPreview"
        Layout.fillWidth: true
        Layout.preferredHeight: width / 1.77
        CustomCachedImage {
            id: preview
            anchors.fill: parent
            visible: !!root.item.thumbnailUrl
            url: root.item.thumbnailUrl ? root.item.thumbnailUrl : ""
            bucket: "items"
            borderRadius: 12
            showPlaceholder: false
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            visible: preview.visible && preview.showsImage
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.45) }
            }
        }
        Rectangle {
            objectName: "noPreview"
            anchors.fill: parent
            radius: 12
            visible: !preview.visible || !preview.showsImage
            color: AppColors.tintedPlaceholder
            Column {
                anchors.centerIn: parent
                spacing: 8
                SvgIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 32
                    path: "assets/icons/link.svg"
                    color: AppColors.muted
                }
                AppText {
                    text: Tr.t("no_preview")
                    color: AppColors.muted
                }
            }
        }
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        DetailsChip {
            readonly property bool filed: root.item.collectionId !== undefined && root.item.collectionId !== null
            readonly property var mark: UiKit.collectionMark(filed, root.item.collectionIcon ? root.item.collectionIcon : "")
            objectName: "collectionChip"
            emoji: mark.emoji
            iconPath: mark.icon
            label: filed && root.item.collectionName ? root.item.collectionName : Tr.t("unsorted")
        }
        DetailsChip {
            objectName: "colorChip"
            readonly property string nameKey: UiKit.colorNameKey(root.item.color ? root.item.color : "")
            visible: nameKey !== ""
            swatch: visible ? root.item.color : "transparent"
            label: visible ? Tr.t(nameKey) : ""
        }
        DetailsChip {
            objectName: "platformChip"
            visible: !!root.item.platform
            iconPath: root.item.platformIcon ? root.item.platformIcon : ""
            label: root.item.platform ? root.item.platform : ""
        }
    }
    AppText {
        objectName: "detailsTitle"
        Layout.fillWidth: true
        text: root.item.title ? root.item.title : (root.url !== "" ? root.url : "—")
        textStyle: AppTextStyles.headlineSmall
        font.family: root.bodyFont
        font.underline: true
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: Dialogs.launchUrlHelper(root.url)
        }
    }
    DetailsCopyRow {
        objectName: "addressRow"
        Layout.fillWidth: true
        link: root.url
        copiedMessageKey: "url_copied"
    }
    ReadButton {
        objectName: "readButton"
        visible: !!(root.item && root.item.id)
        label: Tr.t("read_item")
        onTapped: ItemDialogs.showReader(root.item.id, root.item)
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        visible: !!root.item.description
        AppText {
            text: Tr.t("description")
            textStyle: AppTextStyles.labelStrong
            color: AppColors.muted
        }
        AppText {
            objectName: "detailsDescription"
            Layout.fillWidth: true
            text: root.item.description ? root.item.description : ""
            font.family: root.bodyFont
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        visible: !!(root.item.tags && root.item.tags.length > 0)
        AppText {
            text: Tr.t("tags")
            textStyle: AppTextStyles.labelStrong
            color: AppColors.muted
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.item.tags ? root.item.tags : []
                delegate: Rectangle {
                    required property string modelData
                    width: tagText.implicitWidth + 14
                    height: 24
                    radius: 6
                    color: AppColors.background
                    border.color: AppColors.faintBorder
                    AppText {
                        id: tagText
                        anchors.centerIn: parent
                        text: "#" + parent.modelData
                        textStyle: AppTextStyles.label
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        visible: !!(root.item.relatedLinks && root.item.relatedLinks.length > 0)
        AppText {
            text: Tr.t("embedded_links")
            textStyle: AppTextStyles.labelStrong
            color: AppColors.muted
        }
        Repeater {
            model: root.item.relatedLinks ? root.item.relatedLinks : []
            delegate: DetailsCopyRow {
                required property string modelData
                Layout.fillWidth: true
                link: modelData
                copiedMessageKey: "link_copied"
            }
        }
    }
    ReadableCopyRow {
        objectName: "readableCopyRow"
        Layout.fillWidth: true
        itemId: root.item && root.item.id ? root.item.id : ""
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: AppColors.faintBorder
    }
    RowLayout {
        objectName: "addedOnRow"
        Layout.fillWidth: true
        visible: !!root.item.createdAt
        AppText { text: Tr.t("added_on"); color: AppColors.muted; wrapMode: Text.NoWrap }
        Item { Layout.fillWidth: true }
        AppText {
            text: root.item.createdAt ? UiKit.formatDateTime(root.item.createdAt, Tr.t("date_at_time")) : ""
            wrapMode: Text.NoWrap
        }
    }
    RowLayout {
        objectName: "modifiedRow"
        Layout.fillWidth: true
        visible: !!root.item.updatedAt
                 && !(root.item.createdAt && root.item.createdAt.getTime() === root.item.updatedAt.getTime())
        AppText { text: Tr.t("last_modified"); color: AppColors.muted; wrapMode: Text.NoWrap }
        Item { Layout.fillWidth: true }
        AppText {
            text: root.item.updatedAt ? UiKit.formatDateTime(root.item.updatedAt, Tr.t("date_at_time")) : ""
            wrapMode: Text.NoWrap
        }
    }
}
