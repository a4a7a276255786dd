import QtQuick
import Brinka.Core

// Where toasts appear: each request adds its own toast after the current
// frame; toasts are neither queued nor merged.
Item {
    id: root

    readonly property Component toastComponent: Component { ToastWidget {} }
    readonly property int count: toasts.length
    property var toasts: []

    function show(message, type) {
        const toast = root.toastComponent.createObject(root, { message: message, type: type })
        root.toasts = root.toasts.concat([toast])
        toast.dismissed.connect(function() {
            root.toasts = root.toasts.filter(t => t !== toast)
            toast.destroy()
        })
    }

    Connections {
        target: UiKit
        function onToastRequested(message, type) {
            // Qt 6.4's type information declares Qt.callLater a property, not a method.
            Qt.callLater(function() { root.show(message, type) }) // qmllint disable type
        }
    }
}
