pragma ComponentBehavior: Bound

import QtQuick
import Qt5Compat.GraphicalEffects
import Brinka.Core

// A network or stored image (through the on-disk image cache), in a square
// box clipped to a circle or to `borderRadius`; the folder logo stands in
// while it loads, when it fails and when there is no address.
Item {
    id: root

    property string url
    property real size: 32
    property real borderRadius: 8
    property bool isCircle: false
    property string placeholderAsset: "assets/icons/bka_folder.svg"
    property string bucket: "items"
    // Off when the caller draws its own stand-in behind the image.
    property bool showPlaceholder: true
    readonly property string address: root.url === "" ? "" : UiKit.fileUrl(root.bucket, root.url)
    readonly property bool showsImage: image.status === Image.Ready
    readonly property bool shaders: GraphicsInfo.api !== GraphicsInfo.Software

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        anchors.fill: parent
        source: root.address
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: Math.round(root.width * Screen.devicePixelRatio)
        sourceSize.height: Math.round(root.height * Screen.devicePixelRatio)
        visible: root.showsImage && !root.shaders
    }
    // The rounded clip only once there is an image to clip.
    ComponentSlot {
        anchors.fill: parent
        fillsWidth: true
        fillsHeight: true
        active: root.showsImage && root.shaders
        sourceComponent: Item {
            Rectangle {
                id: mask
                anchors.fill: parent
                radius: root.isCircle ? width / 2 : root.borderRadius
                visible: false
            }
            OpacityMask {
                anchors.fill: parent
                source: image
                maskSource: mask
            }
        }
    }
    Rectangle {
        objectName: "imagePlaceholder"
        anchors.fill: parent
        visible: root.showPlaceholder && !root.showsImage
        radius: width / 2
        color: AppColors.primary
        clip: true
        SvgIcon {
            anchors.centerIn: parent
            size: Math.max(parent.width, parent.height) * 1.1
            path: root.placeholderAsset
        }
    }
}
