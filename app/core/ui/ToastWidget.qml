import QtQuick
import Brinka.Core

// One toast: slides up into place near the bottom of the window (500 ms,
// slight overshoot), stays until 3 s after it appeared, then slides back down
// and leaves. At the bottom it leaves the first row of the library, where a
// new item appears, in sight; on narrow windows it rests above the floating
// navigation bar.
Item {
    id: root

    property string message
    property int type: ToastType.Success
    readonly property var look: UiKit.toastLook(root.type, AppColors.isDark)
    property real progress: 0

    signal dismissed()

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    height: card.height
    readonly property real restingY: (parent ? parent.height : 0) - height
                                     - UiKit.toastBottomInset(parent ? parent.width : 0)
    y: restingY + (1 - progress) * 1.5 * height

    LayoutMirroring.enabled: LanguageManager.isAr
    LayoutMirroring.childrenInherit: true

    NumberAnimation {
        id: slideIn
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 500
        easing.type: Easing.OutBack
        running: true
    }
    NumberAnimation {
        id: slideOut
        target: root
        property: "progress"
        to: 0
        duration: 500
        easing.type: Easing.InCubic
        onFinished: root.dismissed()
    }
    Timer {
        interval: 3000
        running: true
        onTriggered: slideOut.start()
    }

    Rectangle {
        id: card
        width: root.width
        height: row.implicitHeight + 24
        radius: 14
        color: root.look.background
        border.color: root.look.border
        border.width: 1

        Row {
            id: row
            x: 12
            y: 12
            width: card.width - 24
            spacing: 12
            Rectangle {
                width: 36
                height: 36
                radius: 18
                color: root.look.iconCircle
                SvgIcon {
                    anchors.centerIn: parent
                    size: 20
                    path: root.look.icon
                    color: root.look.accent
                }
            }
            Column {
                width: row.width - 48
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    objectName: "toastHeading"
                    width: parent.width
                    text: Tr.t("toast_heading_" + String(root.look.heading).toLowerCase())
                    color: root.look.headingColor
                    font.family: LanguageManager.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "toastMessage"
                    width: parent.width
                    text: root.message
                    color: root.look.messageColor
                    font.family: LanguageManager.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
