pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Auth

// The six overlapping sample cards of the desktop onboarding. The card under
// the mouse is drawn above the others, lifted, straightened and enlarged.
Item {
    id: root

    property string hoveredId: ""
    property bool started: false

    readonly property var samples: [
        { id: "1", x: -135, y: -120, rotation: -0.15, platform: "x", icon: "assets/icons/Xcom.svg",
          title: "خصومات نهاية الموسم على الأجهزة المنزلية", tags: ["تسوق", "عروض"], pinned: true,
          from: "#FCB045", to: "#C9954A" },
        { id: "2", x: -10, y: -150, rotation: 0.04, platform: "YouTube", icon: "assets/icons/youtube-color-svgrepo-com.svg",
          title: "Async Rust in 20 minutes", tags: ["rust", "video"], pinned: false,
          from: "#7B3A99", to: "#3F1754" },
        { id: "3", x: 150, y: -45, rotation: 0.12, platform: "GitHub", icon: "assets/icons/github.svg",
          title: "A tiny SQLite migration helper", tags: ["code", "sqlite", "tools"], pinned: false,
          from: "#124CA6", to: "#2A0E38" },
        { id: "4", x: -160, y: 250, rotation: 0.04, platform: "YouTube", icon: "assets/icons/youtube-color-svgrepo-com.svg",
          title: "بودكاست: كيف تبني عادة القراءة", tags: ["بودكاست", "قراءة"], pinned: false,
          from: "#D4064B", to: "#5A2478" },
        { id: "5", x: -85, y: 130, rotation: -0.05, platform: "telegram", icon: "assets/icons/telegram-svgrepo-com.svg",
          title: "Designing calm interfaces", tags: ["design", "tutorial"], pinned: false,
          from: "#95C1A9", to: "#168342" },
        { id: "6", x: 75, y: 180, rotation: 0.08, platform: "linkedin", icon: "assets/icons/linkedin-svgrepo-com.svg",
          title: "The 80/20 rule, applied to your week", tags: ["productivity", "article"], pinned: true,
          from: "#5A2478", to: "#1C0D2A" }
    ]

    // Qt 6.4's type information declares Qt.callLater a property, not a method.
    Component.onCompleted: Qt.callLater(function() { root.started = true }) // qmllint disable type

    Repeater {
        model: root.samples
        Item {
            id: slot

            required property var modelData
            required property int index
            readonly property bool hovered: root.hoveredId === modelData.id
            property real entrance: 0

            objectName: "sampleCard" + modelData.id
            width: 300
            height: 350
            x: root.width / 2 + modelData.x - width / 2
            y: root.height / 2 + modelData.y - height / 2 + (1 - entrance) * 40 - (hovered ? 25 : 0)
            z: hovered ? 100 : index
            rotation: hovered ? 0 : modelData.rotation * 180 / Math.PI
            scale: hovered ? 1.05 : 1
            opacity: entrance

            Behavior on rotation { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            Behavior on y {
                enabled: entranceAnimation.running === false
                NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
            }

            SequentialAnimation {
                id: entranceAnimation
                running: root.started
                PauseAnimation { duration: slot.index * 70 }
                NumberAnimation { target: slot; property: "entrance"; from: 0; to: 1; duration: 800; easing.type: Easing.OutQuad }
            }

            SampleCard {
                anchors.fill: parent
                sample: slot.modelData
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: root.hoveredId = slot.modelData.id
                onExited: if (root.hoveredId === slot.modelData.id) root.hoveredId = ""
            }
        }
    }
}
