import QtQuick
import Brinka.Core

// Text in one of the app's text styles, in the language's font family.
Text {
    property var textStyle: AppTextStyles.body

    color: AppColors.strongText
    font.family: LanguageManager.fontFamily
    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.ProportionalHeight
    // Titles, descriptions and tags come from arbitrary pages: never markup.
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
}
