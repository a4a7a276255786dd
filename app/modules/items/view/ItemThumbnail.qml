import QtQuick
import Brinka.Core

// A card's image: the item's thumbnail, or a tinted box with a link icon
// when it has none (or it does not load).
Item {
    id: root

    property string url: ""
    property real radius: 10

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: AppColors.tintedPlaceholder
        visible: !image.showsImage
        SvgIcon {
            anchors.centerIn: parent
            size: Math.min(32, parent.height * 0.3)
            path: "assets/icons/link.svg"
            color: AppColors.muted
        }
    }
    CustomCachedImage {
        id: image
        anchors.fill: parent
        visible: root.url !== ""
        url: root.url
        bucket: "items"
        borderRadius: root.radius
        showPlaceholder: false
    }
}
