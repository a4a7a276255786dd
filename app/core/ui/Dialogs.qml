pragma Singleton
import QtQuick
import Brinka.Core

// Toasts, modal dialogs and the typed alert dialog. Dialogs open over
// `host` (the app shell sets it); the show functions return a Promise of the
// value the dialog closed with (undefined for the barrier, cancel and OK).
QtObject {
    id: dialogs

    property Item host: null

    // The dialog files use this singleton themselves, so they are loaded
    // when a dialog is shown (the engine keeps the compiled files).
    function component(name) {
        const loaded = Qt.createComponent(Qt.resolvedUrl(name + ".qml"))
        if (loaded.status === Component.Error)
            console.warn("Dialogs: " + loaded.errorString())
        return loaded
    }

    function showCustomToast(message, type) {
        UiKit.showToast(message, type === undefined ? ToastType.Success : type)
    }

    function showCustomDialog(content, properties, options) {
        const o = options || {}
        if (!dialogs.host) {
            console.warn("Dialogs: no host to show a dialog over")
            return Promise.resolve(undefined)
        }
        const dialog = component("CustomDialog").createObject(dialogs.host, {
            contentComponent: content,
            contentProperties: properties || {},
            barrierDismissible: o.barrierDismissible !== undefined ? o.barrierDismissible : true,
            escapeDismissible: o.escapeDismissible !== undefined ? o.escapeDismissible : true,
            blurBarrier: !!o.blurBarrier,
            borderRadius: o.borderRadius !== undefined ? o.borderRadius : 8,
            blurSource: dialogs.host
        })
        return new Promise(function(resolve) {
            dialog.finished.connect(function(result) { resolve(result) })
            dialog.open()
        })
    }

    // `title`, `message` and `actionText` are already translated and replace
    // the type's defaults; the delete confirmation ignores them.
    // The delete confirmation; `title` and `message` replace its own texts
    // when given (what goes and what stays, for a collection).
    function showDeleteConfirmation(title, message) {
        return showCustomDialog(component("DeleteConfirmContent"), { title: title || "", message: message || "" },
                                { blurBarrier: true, borderRadius: 16, barrierDismissible: true })
    }
    function showAlertDialog(type, title, message, actionText) {
        if (type === DialogType.Delete)
            return showDeleteConfirmation()
        return showCustomDialog(component("AlertDialogContent"), {
            dialogType: type,
            title: title || "",
            message: message || "",
            actionText: actionText || ""
        }, { blurBarrier: true, borderRadius: 16, barrierDismissible: true })
    }

    function launchUrlHelper(url) {
        return UiKit.launchUrl(url)
    }
}
