import QtQuick
import Brinka.Core

// The user's avatar: the stored image, or the initial in a gradient circle.
Rectangle {
    id: root

    property string avatar
    property string initial: "B"
    property real size: 36

    width: size
    height: size
    radius: size / 2
    border.width: 1
    border.color: AppColors.faintBorder
    gradient: Gradient {
        GradientStop { position: 0; color: AppColors.primary }
        GradientStop { position: 1; color: AppColors.hoverBorder }
    }

    AppText {
        objectName: "avatarInitial"
        anchors.centerIn: parent
        visible: root.avatar === ""
        text: root.initial
        color: "white"
        font.pixelSize: Math.max(12, root.size * 0.42)
        font.weight: Font.DemiBold
        wrapMode: Text.NoWrap
    }
    CustomCachedImage {
        anchors.fill: parent
        visible: root.avatar !== ""
        url: root.avatar
        bucket: "avatars"
        size: root.size
        isCircle: true
    }
}
