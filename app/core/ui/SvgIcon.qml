import QtQuick

// A bundled SVG icon ("assets/icons/…") drawn at `size`, tinted with `color`
// unless it is transparent (then in its own colours).
Image {
    id: root

    property string path
    property color color: "transparent"
    property real size: 24

    width: size
    height: size
    sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: root.path === "" ? ""
            : "image://icon/" + root.path
              + (root.color.a > 0 ? "?color=" + String(root.color).substring(1) : "")
}
