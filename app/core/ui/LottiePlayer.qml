import QtQuick
import Qt.labs.lottieqt
import Brinka.Core

// The bundled vector animation, looping while `playing` (by default while
// looping animations may run, see Motion), else resting on its current frame.
LottieAnimation {
    id: root

    property bool playing: visible && Motion.loopsRunning

    anchors.fill: parent
    source: "qrc:/Brinka/App/assets/icons/ai_animation.json"
    loops: LottieAnimation.Infinite
    autoPlay: root.playing
    onPlayingChanged: {
        if (root.status !== LottieAnimation.Ready)
            return
        if (root.playing)
            root.play()
        else
            root.pause()
    }
}
