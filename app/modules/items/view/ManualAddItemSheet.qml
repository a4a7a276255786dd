import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Collections
import Brinka.Items

// The item form, for a new item (empty `itemId`) or to edit the item with
// that id. What the user enters is what is stored; nothing is fetched.
Item {
    id: root

    objectName: "itemFormDialog"
    property string itemId: ""
    // Add mode: the collection the user is looking at.
    property var startCollection: null
    readonly property bool editing: itemId !== ""
    property var selectedCollection: null
    property string color: ""
    property bool pinned: false
    property var tags: []
    property var links: []
    // The form's image (a FileValue) and the saved thumbnail it started with.
    property var image: null
    property string savedThumbnail: ""
    // The item's change time when its values were loaded: saving over a
    // newer version is refused.
    property string version: ""
    // Files uploaded while this dialog was open; the close button removes them.
    property var uploadedHere: []
    property string urlErrorKey: ""
    property bool saving: false
    property bool loaded: false
    readonly property real screenWidth: Window.width > 0 ? Window.width : 1280
    readonly property real screenHeight: Window.height > 0 ? Window.height : 800
    readonly property bool mobile: UiKit.isMobile(screenWidth)

    signal closeRequested(var result)

    function load() {
        if (editing) {
            const form = Items.itemForm(itemId)
            urlField.text = form.url || ""
            fields.title = form.title || ""
            fields.description = form.description || ""
            fields.platform = form.platform || ""
            tags = form.tags || []
            links = form.relatedLinks || []
            selectedCollection = form.collection && form.collection.valid ? form.collection : null
            color = form.color || ""
            pinned = !!form.isPinned
            savedThumbnail = form.image && form.image.status === FileStatus.Uploaded ? form.image.uploadedUrl : ""
            image = form.image
            fields.image = form.image
            version = form.version || ""
        } else {
            selectedCollection = startCollection
        }
        // The title follows whether the link field held text when drawn.
        header.editTitle = urlField.text !== ""
        loaded = true
    }
    function values() {
        return {
            url: urlField.text,
            title: fields.title,
            description: fields.description,
            platform: fields.platform,
            tags: root.tags,
            relatedLinks: root.links,
            collection: root.selectedCollection,
            color: root.color,
            isPinned: root.pinned,
            version: root.version,
        }
    }
    function save() {
        urlErrorKey = ItemForms.urlError(urlField.text)
        if (urlErrorKey !== "")
            return
        saving = true
        if (editing)
            Items.updateItemFromForm(itemId, values(), root.image)
        else
            Items.addItemFromForm(values(), root.image)
    }
    function takeImage(value) {
        const wasUploading = image && image.status === FileStatus.Uploading
        image = value
        if (wasUploading && value && value.status === FileStatus.Uploaded)
            uploadedHere = uploadedHere.concat([value.uploadedUrl])
    }
    function close() {
        // Files uploaded here and never saved would hold storage for ever.
        for (const url of uploadedHere)
            fields.uploader.deleteStoredFile(url)
        closeRequested(undefined)
    }

    implicitWidth: mobile ? screenWidth * 0.9 : 650
    // Everything but the scrolling fields keeps its height.
    readonly property real fixedHeight: header.height + urlBlock.height + collectionBlock.height
                                        + saveButton.height + 4 * content.spacing
    implicitHeight: Math.max(screenHeight * 0.3,
                             Math.min(screenHeight * 0.85, fixedHeight + fields.contentHeight + 48))

    Component.onCompleted: Qt.callLater(root.load)

    // A tap outside a field takes its focus (a tag being typed is added).
    TapHandler {
        onTapped: root.forceActiveFocus()
    }

    Connections {
        target: Items
        // Saved over a version changed elsewhere: nothing was written; the
        // form shows the current values, and the user decides again.
        function onEditConflict(id, messageKey) {
            if (!root.saving || id !== root.itemId)
                return
            root.saving = false
            root.load()
            Dialogs.showCustomToast(Tr.t(messageKey), ToastType.Error)
        }
        function onPostItemStatusChanged() {
            if (!root.saving)
                return
            if (Items.postItemStatus === UiStatus.Success) {
                root.saving = false
                root.uploadedHere = []
                root.closeRequested(true)
                Dialogs.showCustomToast(Tr.t("item_saved"), ToastType.Success)
            } else if (Items.postItemStatus === UiStatus.Error) {
                root.saving = false
                Dialogs.showCustomToast(Tr.t("failed_to_save"), ToastType.Error)
            }
        }
    }

    Column {
        id: content
        x: 24
        y: 24
        width: parent.width - 48
        height: parent.height - 48
        spacing: 16

        ItemFormHeader {
            id: header
            width: parent.width
            onCloseClicked: root.close()
        }

        TitleWithField {
            id: urlBlock
            width: parent.width
            title: Tr.t("url_required_label")
            InputField {
                id: urlField
                objectName: "itemUrlField"
                width: parent.width
                hint: "https://..."
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                field.EnterKey.type: Qt.EnterKeyNext
                errorText: root.urlErrorKey === "" ? "" : Tr.t(root.urlErrorKey)
                onEdited: root.urlErrorKey = ""
                onAccepted: if (!root.saving) root.save()
            }
        }

        TitleWithField {
            id: collectionBlock
            width: parent.width
            title: Tr.t("save_to")
            SelectCollectionWidget {
                objectName: "itemCollection"
                width: parent.width
                selected: root.selectedCollection
                onChosen: collection => root.selectedCollection = collection
            }
        }

        ItemFormFields {
            id: fields
            objectName: "itemFormFields"
            onSubmitted: if (!root.saving) root.save()
            width: parent.width
            height: Math.max(0, content.height - root.fixedHeight)
            tags: root.tags
            links: root.links
            color: root.color
            pinned: root.pinned
            onTagsEdited: list => root.tags = list
            onLinksEdited: list => root.links = list
            onColorChosen: value => root.color = value
            onPinChanged: value => root.pinned = value
            onImageEdited: value => root.takeImage(value)
        }

        MainButton {
            id: saveButton
            objectName: "saveItemButton"
            width: parent.width
            actionText: Tr.t("save_to_brinka")
            isLoading: Items.postItemStatus === UiStatus.Loading
            onClicked: root.save()
        }
    }
}
