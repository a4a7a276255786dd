import QtQuick
import Brinka.Core

// Under a card's title and description: the words around what the search
// found in the item's readable copy, when it found it nowhere else, the
// match marked. Hidden otherwise.
AppText {
    id: root

    property var item

    objectName: "cardSnippet"
    visible: text !== ""
    text: root.item && root.item.snippet ? UiKit.markSnippet(root.item.snippet, AppColors.accentText) : ""
    // Escaped by markSnippet: the only markup is the marks.
    textFormat: Text.StyledText
    textStyle: AppTextStyles.label
    color: AppColors.softIcon
    font.family: UiKit.fontFamilyForText(root.item && root.item.snippet ? root.item.snippet : "")
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
}
