import QtQuick
import Brinka.Core

// The "AI" animation of the link-capture dialogs, scaled into its box. Where
// the vector animation player is missing, a pulsing stars icon stands in.
// A decoration, it rests with the other loops; `busy` makes it a sign of work
// under way, which moves until the work ends (see Motion).
Item {
    id: root

    property bool busy: false
    readonly property bool moving: visible && (busy ? Motion.progressRunning : Motion.loopsRunning)

    implicitWidth: 42
    implicitHeight: 42

    Loader {
        id: player
        anchors.centerIn: parent
        // The animation is drawn at its own size (84) and scaled into the box.
        width: 84
        height: 84
        scale: Math.min(root.width, root.height) / 84
        source: "LottiePlayer.qml"
    }
    Binding {
        target: player.item
        property: "playing"
        value: root.moving
        when: player.status === Loader.Ready
    }
    SvgIcon {
        anchors.centerIn: parent
        visible: player.status === Loader.Error
        size: Math.min(root.width, root.height) * 0.7
        path: "assets/icons/stars.svg"
        color: AppColors.primary
        SequentialAnimation on opacity {
            running: player.status === Loader.Error && root.moving
            loops: Animation.Infinite
            NumberAnimation { to: 0.4; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { to: 1; duration: 700; easing.type: Easing.InOutQuad }
        }
    }
}
