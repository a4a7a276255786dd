import QtQuick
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
    readonly property alias form: form
    // The fields hold the values to start with.
    property bool loaded: false
    // Files uploaded while this dialog was open; the close button removes them.
    property var uploadedHere: []
    readonly property real screenWidth: Window.width > 0 ? Window.width : 1280
    readonly property real screenHeight: Window.height > 0 ? Window.height : 800
    readonly property bool mobile: UiKit.isMobile(screenWidth)

    signal closeRequested(var result)

    function load() {
        form.load(root.startCollection)
        fields.image = form.image
        // The title follows whether the link field held text when drawn.
        header.editTitle = form.url !== ""
        loaded = true
        // A new item starts at its link; an edit takes the keys (Escape) on
        // the form itself.
        if (root.editing)
            root.forceActiveFocus()
        else
            urlField.field.forceActiveFocus()
    }
    function save() {
        form.save()
    }
    function takeImage(value) {
        const wasUploading = form.image && form.image.status === FileStatus.Uploading
        form.image = value
        if (wasUploading && value && value.status === FileStatus.Uploaded)
            uploadedHere = uploadedHere.concat([value.uploadedUrl])
    }
    function openDuplicate() {
        const id = form.duplicate.itemId
        const item = form.duplicate.item
        root.close()
        ItemDialogs.showItemDetails(id, item)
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
                                        + (duplicateNotice.visible ? duplicateNotice.height + content.spacing : 0)
    implicitHeight: Math.max(screenHeight * 0.3,
                             Math.min(screenHeight * 0.85, fixedHeight + fields.contentHeight + 48))

    // Qt 6.4's type information declares Qt.callLater a property, not a method.
    Component.onCompleted: Qt.callLater(root.load) // qmllint disable type

    // Escape is the close button's, once no field took it for itself.
    Keys.onEscapePressed: root.close()

    // A tap outside a field takes its focus (a tag being typed is added).
    TapHandler {
        onTapped: root.forceActiveFocus()
    }

    ItemFormBackend {
        id: form
        itemId: root.itemId
        onSaved: {
            root.uploadedHere = []
            root.closeRequested(true)
            Dialogs.showCustomToast(Tr.t(Items.savedMessageKey()), ToastType.Success)
        }
        onSaveFailed: Dialogs.showCustomToast(Tr.t("failed_to_save"), ToastType.Error)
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
                text: form.url
                errorText: form.urlErrorKey === "" ? "" : Tr.t(form.urlErrorKey)
                onTextChanged: form.url = text
                onEdited: form.clearUrlError()
                onAccepted: root.save()
            }
        }

        DuplicateNotice {
            id: duplicateNotice
            objectName: "itemFormDuplicate"
            width: parent.width
            check: form.duplicate
            onOpenRequested: root.openDuplicate()
            onSaveAnywayRequested: form.saveAnyway()
        }

        TitleWithField {
            id: collectionBlock
            width: parent.width
            title: Tr.t("save_to")
            SelectCollectionWidget {
                objectName: "itemCollection"
                width: parent.width
                selected: form.collection
                onChosen: collection => form.collection = collection
            }
        }

        ItemFormFields {
            id: fields
            objectName: "itemFormFields"
            onSubmitted: root.save()
            width: parent.width
            height: Math.max(0, content.height - root.fixedHeight)
            form: form
            onImageEdited: value => root.takeImage(value)
        }

        MainButton {
            id: saveButton
            objectName: "saveItemButton"
            width: parent.width
            actionText: Tr.t("save_to_brinka")
            isLoading: form.saving
            onClicked: root.save()
        }
    }
}
