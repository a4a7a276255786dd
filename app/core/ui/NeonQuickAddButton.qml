import QtQuick
import Brinka.Core

// The quick-add pill: sparkle, label, "—" and the subtitle in italics; lit
// (amber text on deep violet with a violet glow) while hovered or pressed,
// with a shimmer running across it.
Item {
    id: root

    property string label
    property string subtitle
    property string iconPath: "assets/icons/stars.svg"
    readonly property bool lit: mouse.containsMouse || mouse.pressed

    signal tapped()

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 40

    Rectangle {
        anchors.fill: pill
        anchors.margins: -4
        radius: pill.radius + 4
        visible: root.lit
        color: Qt.rgba(AppColors.highlight.r, AppColors.highlight.g, AppColors.highlight.b, 0.3)
    }
    Rectangle {
        id: pill
        anchors.fill: parent
        radius: height / 2
        color: root.lit ? AppColors.highlight : AppColors.primary
        clip: true
        Behavior on color { ColorAnimation { duration: 500 } }

        Rectangle {
            id: shimmer
            width: parent.width / 3
            height: parent.height * 2
            y: -parent.height / 2
            rotation: 20
            opacity: 0.18
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: "white" }
                GradientStop { position: 1; color: "transparent" }
            }
            NumberAnimation on x {
                from: -shimmer.width
                to: pill.width + shimmer.width
                duration: 2400
                loops: Animation.Infinite
                running: root.visible && Motion.loopsRunning
            }
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                path: root.iconPath
                color: root.lit ? AppColors.amberLight : "white"
                rotation: root.lit ? 180 : 0
                scale: root.lit ? 1.1 : 1
                Behavior on rotation { NumberAnimation { duration: 500 } }
                Behavior on scale { NumberAnimation { duration: 500 } }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label + "  —  "
                color: root.lit ? AppColors.amberLight : "white"
                textStyle: AppTextStyles.labelStrong
                wrapMode: Text.NoWrap
                lineHeight: 1
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.subtitle
                font.italic: true
                color: root.lit ? AppColors.amberLight : Qt.rgba(1, 1, 1, 0.8)
                textStyle: AppTextStyles.label
                wrapMode: Text.NoWrap
                lineHeight: 1
            }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    // Tab reaches it; Enter or Space presses it.
    activeFocusOnTab: true
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()
    FocusRing {
        anchors.fill: parent
        anchors.margins: -3
        radius: 16
        visible: root.activeFocus
    }
}
