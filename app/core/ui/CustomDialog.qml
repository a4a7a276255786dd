pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Brinka.Core

// A modal dialog: the content on the surface colour with rounded corners,
// centred over a barrier of the primary colour at 30% (blurred behind when
// asked); it fades and slides down 5% of its height into place.
Popup {
    id: root

    // Held as a JavaScript value so the collector keeps it while shown.
    property var contentComponent: null
    property var contentProperties: ({})
    property bool barrierDismissible: true
    // Escape closes the dialog (a tap on the barrier can be a slip; a press
    // of Escape is meant); off for content that closes itself on Escape.
    property bool escapeDismissible: true
    property bool blurBarrier: false
    property real borderRadius: 8
    property Item blurSource: null
    property var result: undefined
    readonly property Item contentItemLoaded: loader.item as Item

    signal finished(var result)

    function closeWith(value) {
        result = value
        close()
    }

    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: (barrierDismissible ? Popup.CloseOnPressOutside : Popup.NoAutoClose)
                 | (escapeDismissible ? Popup.CloseOnEscape : Popup.NoAutoClose)
    Overlay.modal: Item {
        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            visible: false
            sourceItem: root.blurBarrier && GraphicsInfo.api !== GraphicsInfo.Software ? root.blurSource : null
        }
        GaussianBlur {
            anchors.fill: parent
            visible: behind.sourceItem !== null
            source: behind
            radius: 6
            samples: 13
            deviation: 2
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.3)
        }
    }

    background: null
    contentItem: root.frame

    // The rounded frame with the loaded content. It is made here rather than
    // in `contentItem`, a deferred property, because the transitions and
    // `contentItemLoaded` name the parts inside it.
    readonly property Item frame: Item {
        implicitWidth: loader.implicitWidth
        implicitHeight: loader.implicitHeight
        transform: Translate { id: slide }
        LayoutMirroring.enabled: LanguageManager.isAr
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            radius: root.borderRadius
            color: AppColors.surface
        }
        Loader {
            id: loader
            sourceComponent: root.contentComponent
            onLoaded: {
                for (const key in root.contentProperties)
                    item[key] = root.contentProperties[key]
                if (item.closeRequested)
                    item.closeRequested.connect(root.closeWith)
            }
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
        NumberAnimation { target: slide; property: "y"; from: -root.height * 0.05; to: 0; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
        NumberAnimation { target: slide; property: "y"; from: 0; to: -root.height * 0.05; duration: 150 }
    }

    onClosed: {
        root.finished(root.result)
        root.destroy()
    }
}
