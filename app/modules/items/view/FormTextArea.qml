import QtQuick
import QtQuick.Controls
import Brinka.Core

// A three-line text field in the look of the app's input field.
ScrollView {
    id: root

    property alias text: area.text
    property alias hint: area.placeholderText
    readonly property alias area: area

    implicitHeight: 3 * area.font.pixelSize * 1.4 + 26
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    TextArea {
        id: area
        wrapMode: TextEdit.Wrap
        color: AppColors.strongText
        placeholderTextColor: AppColors.muted
        selectionColor: AppColors.amberSelection
        selectedTextColor: AppColors.strongText
        font.family: LanguageManager.fontFamily
        font.pixelSize: 16
        leftPadding: 20
        rightPadding: 20
        topPadding: 13
        bottomPadding: 13
        // Tab moves on through the form, as in the one-line fields.
        Keys.onTabPressed: event => area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: event => area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        background: Rectangle {
            radius: 12
            color: AppColors.background
            border.width: area.activeFocus ? 1.2 : 0.9
            border.color: area.activeFocus ? AppColors.primary : AppColors.faintBorder
        }
    }
}
