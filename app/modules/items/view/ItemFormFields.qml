import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Items

// The item form's optional fields, scrolling: thumbnail, title,
// description, platform, tags, embedded links, colour and pin.
Flickable {
    id: root

    // The fields' values.
    required property ItemFormBackend form
    property alias uploader: thumbnailUpload.controller
    // The image to start with (the form follows the component's changes).
    property var image: null

    signal imageEdited(var value)
    // Enter in a single-line field: save the form.
    signal submitted()

    // Scrolls so that `item` (inside the fields) is in view.
    function reveal(item) {
        scroller.reveal(item)
    }
    function without(list, entry) {
        return list.filter(e => e !== entry)
    }

    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: root.contentHeight > root.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    // The wheel scrolls the fields inside the dialog, and Tab brings the
    // field it reaches into view.
    FieldScroller {
        id: scroller
        target: root
    }
    // The offered tags show under the field: bring them into view too, once
    // they are laid out. (Qt 6.4's type information declares Qt.callLater a
    // property, not a method.)
    Connections {
        target: root.form
        function onTagSuggestionsChanged() {
            Qt.callLater(root.reveal, tagsInput) // qmllint disable type
        }
    }

    Column {
        id: column
        width: root.width
        spacing: 16

        TitleWithField {
            width: parent.width
            title: Tr.t("thumbnail")
            UploadImageComponent {
                id: thumbnailUpload
                objectName: "thumbnailUpload"
                width: parent.width
                title: Tr.t("upload_drop_title")
                subtitle: Tr.t("upload_drop_subtitle")
                bucket: "items"
                size: 160
                avatar: false
                initialData: root.image
                onChanged: value => root.imageEdited(value)
            }
        }
        TitleWithField {
            width: parent.width
            title: Tr.t("title")
            InputField {
                id: titleField
                objectName: "itemTitleField"
                width: parent.width
                hint: Tr.t("enter_title")
                text: root.form.title
                onTextChanged: root.form.title = text
                field.EnterKey.type: Qt.EnterKeyNext
                onAccepted: root.submitted()
            }
        }
        TitleWithField {
            width: parent.width
            title: Tr.t("description")
            FormTextArea {
                id: descriptionField
                objectName: "itemDescriptionField"
                width: parent.width
                hint: Tr.t("enter_description")
                text: root.form.description
                onTextChanged: root.form.description = text
            }
        }
        TitleWithField {
            width: parent.width
            title: Tr.t("platform")
            InputField {
                id: platformField
                objectName: "itemPlatformField"
                width: parent.width
                hint: Tr.t("enter_platform")
                text: root.form.platform
                onTextChanged: root.form.platform = text
                field.EnterKey.type: Qt.EnterKeyNext
                onAccepted: root.submitted()
            }
        }
        TagsInputWidget {
            id: tagsInput
            objectName: "tagsInput"
            width: parent.width
            entries: root.form.tags
            suggestions: root.form.tagSuggestions
            onAdded: (entry, list) => root.form.tags = list
            onRemoved: entry => root.form.tags = root.without(root.form.tags, entry)
            onTyping: text => root.form.suggestTags(text)
            onTypingEnded: root.form.clearTagSuggestions()
        }
        LinksInputWidget {
            objectName: "linksInput"
            width: parent.width
            entries: root.form.relatedLinks
            onAdded: (entry, list) => root.form.relatedLinks = list
            onRemoved: entry => root.form.relatedLinks = root.without(root.form.relatedLinks, entry)
        }
        ColorPickerWidget {
            objectName: "colorPicker"
            width: parent.width
            selectedColor: root.form.color
            onColorChosen: value => root.form.color = value
        }
        PinToggleWidget {
            objectName: "pinToggle"
            width: parent.width
            isPinned: root.form.pinned
            onChanged: value => root.form.pinned = value
        }
    }
}
