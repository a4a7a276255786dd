import QtQuick
import Brinka.Items

// The item form's embedded links (not checked to be links).
EntryListInput {
    labelKey: "embedded_links"
    addKey: "add_link"
    hintKey: "link_url"
    fieldWidth: 200
}
