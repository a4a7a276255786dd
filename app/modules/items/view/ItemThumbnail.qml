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
        visible: !(image.item && (image.item as CustomCachedImage).showsImage)
        SvgIcon {
            anchors.centerIn: parent
            size: Math.min(32, parent.height * 0.3)
            path: "assets/icons/link.svg"
            color: AppColors.muted
        }
    }
    // Built only for an item with an image.
    Loader {
        id: image
        anchors.fill: parent
        active: root.url !== ""
        sourceComponent: CustomCachedImage {
            bucket: "items"
            showPlaceholder: false
        }
        onLoaded: {
            const made = item as CustomCachedImage
            made.url = Qt.binding(() => root.url)
            made.borderRadius = Qt.binding(() => root.radius)
        }
    }
}
