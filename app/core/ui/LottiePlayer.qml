import QtQuick
import Qt.labs.lottieqt

// The bundled vector animation, looping.
LottieAnimation {
    anchors.fill: parent
    source: "qrc:/Brinka/App/assets/icons/ai_animation.json"
    loops: LottieAnimation.Infinite
    autoPlay: true
}
