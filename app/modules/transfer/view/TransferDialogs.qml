pragma Singleton
import QtQuick
import Brinka.Core

// The dialogs of the library's transfer tools.
QtObject {
    // The links saved more than once, with a way to keep one of each.
    function showDuplicatesDialog() {
        return Dialogs.showCustomDialog(Qt.createComponent(Qt.resolvedUrl("DuplicatesDialog.qml")), {},
                                        { blurBarrier: true, borderRadius: 8, barrierDismissible: true })
    }
}
