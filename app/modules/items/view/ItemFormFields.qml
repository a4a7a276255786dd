import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Items

// The item form's optional fields, scrolling: thumbnail, title,
// description, platform, tags, embedded links, colour and pin.
Flickable {
    id: root

    property alias title: titleField.text
    property alias description: descriptionField.text
    property alias platform: platformField.text
    property alias uploader: thumbnailUpload.controller
    property var tags: []
    property var links: []
    property string color: ""
    property bool pinned: false
    // The image to start with (the form follows the component's changes).
    property var image: null

    signal tagsEdited(var list)
    signal linksEdited(var list)
    signal colorChosen(string value)
    signal pinChanged(bool value)
    signal imageEdited(var value)
    // Enter in a single-line field: save the form.
    signal submitted()

    // Scrolls so that `item` (inside the fields) is in view.
    function reveal(item) {
        const y = item.mapToItem(column, 0, 0).y
        root.contentY = Math.max(0, Math.min(y - 16, root.contentHeight - root.height))
    }
    function without(list, entry) {
        return list.filter(e => e !== entry)
    }

    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: root.contentHeight > root.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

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
                title: "Drag & drop or click to upload"
                subtitle: "Images, up to 5 MB"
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
                field.EnterKey.type: Qt.EnterKeyNext
                onAccepted: root.submitted()
            }
        }
        TagsInputWidget {
            objectName: "tagsInput"
            width: parent.width
            entries: root.tags
            onAdded: (entry, list) => root.tagsEdited(list)
            onRemoved: entry => root.tagsEdited(root.without(root.tags, entry))
        }
        LinksInputWidget {
            objectName: "linksInput"
            width: parent.width
            entries: root.links
            onAdded: (entry, list) => root.linksEdited(list)
            onRemoved: entry => root.linksEdited(root.without(root.links, entry))
        }
        ColorPickerWidget {
            objectName: "colorPicker"
            width: parent.width
            selectedColor: root.color
            onColorChosen: value => root.colorChosen(value)
        }
        PinToggleWidget {
            objectName: "pinToggle"
            width: parent.width
            isPinned: root.pinned
            onChanged: value => root.pinChanged(value)
        }
    }
}
