import QtQuick
import Brinka.Items

// The item form's tags.
EntryListInput {
    labelKey: "tags"
    addKey: "add_tag"
    hintKey: "tag_name"
    fieldWidth: 100
}
