import QtQuick
import Brinka.Items

// The item form's tags: split at commas, kept once in any letter case, with
// the library's tags offered while typing.
EntryListInput {
    splitsTags: true
    labelKey: "tags"
    addKey: "add_tag"
    hintKey: "tag_name"
    fieldWidth: 100
}
