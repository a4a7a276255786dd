import QtQuick
import Brinka.Core

// The app's filled button: as wide as its parent allows, `height` high. While
// `isLoading` it cannot be pressed and shows a spinner instead of its text.
Item {
    id: root

    property string actionText
    property bool isLoading: false
    // Whether it reacts at all (a button without an action).
    property bool active: true
    // A component that replaces the text.
    property Component child: null
    // Unset means the theme's primary colour.
    property var backgroundColor: undefined
    property var disabledColor: undefined
    property color textColor: "white"
    property int fontPixelSize: 16
    property int fontWeight: Font.Medium
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real borderRadius: 8
    readonly property bool pressable: active && !isLoading
    readonly property color effectiveBackground: {
        if (pressable)
            return backgroundColor !== undefined ? backgroundColor : AppColors.primary
        if (backgroundColor !== undefined)
            return backgroundColor
        if (disabledColor !== undefined)
            return disabledColor
        const p = AppColors.primary
        return Qt.rgba(p.r, p.g, p.b, 0.3)
    }

    signal clicked()

    implicitWidth: Math.max(label.implicitWidth + 48, 64)
    implicitHeight: 46
    height: implicitHeight
    opacity: mouse.pressed ? 0.85 : 1

    Rectangle {
        anchors.fill: parent
        radius: root.borderRadius
        color: root.effectiveBackground
        border.color: root.borderColor
        border.width: root.borderColor.a > 0 ? Math.max(root.borderWidth, 1) : 0
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: root.isLoading ? 0 : 8
        anchors.bottomMargin: root.isLoading ? 0 : 8

        AppText {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            visible: !root.isLoading && root.child === null
            text: root.actionText
            color: root.textColor
            font.pixelSize: root.fontPixelSize
            font.weight: root.fontWeight
            lineHeight: 1
            // A long label shrinks a little before it is cut.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Loader {
            anchors.centerIn: parent
            active: !root.isLoading && root.child !== null
            sourceComponent: root.child
        }
        Spinner {
            objectName: "mainButtonSpinner"
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: root.isLoading
            color: AppColors.onPrimary
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: root.pressable
        cursorShape: root.pressable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
