import QtQuick
import Brinka.Core
import Brinka.App

// Text in one of the app's text styles, in the language's font family.
Text {
    property var textStyle: AppTextStyles.body

    color: AppColors.strongText
    font.family: LanguageManager.fontFamily
    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.ProportionalHeight
    wrapMode: Text.Wrap
}
