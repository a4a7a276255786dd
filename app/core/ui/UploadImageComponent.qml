import QtQuick
import QtQuick.Dialogs
import Brinka.Core

// Picks or takes a dropped image, uploads it at once and reports every new
// value (a FileValue) through `changed`; `deleted` when the user removes it.
Item {
    id: root

    property string title
    property string subtitle
    // The owner's value (a FileValue, or null for none).
    property var initialData: null
    property string bucket: "items"
    property real size: 160
    property bool avatar: false
    readonly property alias controller: upload
    readonly property int status: upload.status
    property bool dragOver: false
    readonly property bool pickerOpen: picker.item !== null && (picker.item as FileDialog).visible

    signal changed(var value)
    signal deleted()

    // The quota is tested before anything is picked or taken.
    function quotaAllows() {
        if (!upload.quotaExceeded())
            return true
        Dialogs.showAlertDialog(DialogType.Error, Tr.t("storage_limit_title"), Tr.t("storage_limit_message"))
        return false
    }
    function openPicker() {
        if (!quotaAllows())
            return
        picker.active = true
        const dialog = picker.item as FileDialog
        dialog.open()
    }
    function closePicker() {
        if (picker.item)
            (picker.item as FileDialog).close()
    }
    function takeDrop(urls) {
        if (urls.length > 0 && quotaAllows())
            upload.dropFiles(urls)
    }

    implicitWidth: avatar ? size : 320
    implicitHeight: avatar && upload.status === FileStatus.None ? 96 : size

    ImageUploadController {
        id: upload
        bucket: root.bucket
        onChanged: root.changed(upload.data)
        onDeleted: root.deleted()
    }
    onInitialDataChanged: upload.setInitialData(root.initialData)
    Component.onCompleted: upload.setInitialData(root.initialData)

    // The platform's file dialog, made when first needed.
    Loader {
        id: picker
        active: false
        // Qt 6.4's Loader creates no bound component, so this file stays unbound; the
        // marked lines read outer ids from its loaded components, which qmllint cannot follow.
        sourceComponent: FileDialog {
            title: root.title // qmllint disable unqualified
            nameFilters: ["Images (*.jpg *.jpeg *.png *.gif *.webp *.bmp *.heic *.heif)"]
            onAccepted: upload.pickFile(selectedFile) // qmllint disable unqualified
        }
    }

    UploadPlaceholderWidget {
        objectName: "uploadPlaceholder"
        anchors.horizontalCenter: root.avatar ? parent.horizontalCenter : undefined
        width: root.avatar ? 96 : parent.width
        height: root.avatar ? 96 : root.size
        visible: upload.status === FileStatus.None
        avatar: root.avatar
        title: root.title
        subtitle: root.subtitle
        highlighted: root.dragOver
        onTapped: root.openPicker()
    }
    DropArea {
        anchors.fill: parent
        enabled: upload.status === FileStatus.None
        onEntered: drag => {
            root.dragOver = true
            drag.accept(Qt.CopyAction)
        }
        onExited: root.dragOver = false
        onDropped: drop => {
            root.dragOver = false
            root.takeDrop(drop.urls)
        }
    }
    ImageUploadedWidget {
        objectName: "uploadedImage"
        anchors.horizontalCenter: root.avatar ? parent.horizontalCenter : undefined
        width: root.avatar ? root.size : parent.width
        height: root.size
        visible: upload.status !== FileStatus.None
        source: upload.displayUrl
        avatar: root.avatar
        status: upload.status
        onRemoveClicked: upload.remove()
    }
}
