import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Home

// The header's compact search box.
Rectangle {
    id: root

    readonly property alias text: field.text
    readonly property bool focused: field.activeFocus

    implicitWidth: 160
    implicitHeight: 32
    radius: 8
    color: AppColors.surface
    border.width: 1
    border.color: root.focused ? AppColors.primary : AppColors.faintBorder

    SearchDebouncer {
        id: debounce
        onClearedElsewhere: field.clear()
    }

    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.visible
        onActivated: {
            field.forceActiveFocus()
            field.selectAll()
        }
    }

    SvgIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        size: 14
        path: "assets/icons/search.svg"
        color: root.focused ? AppColors.primary : AppColors.muted
    }
    TextField {
        id: field
        objectName: "searchField"
        anchors.left: icon.right
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: Tr.t("search_placeholder")
        placeholderTextColor: AppColors.muted
        color: AppColors.strongText
        font.family: LanguageManager.fontFamily
        font.pixelSize: 12
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        background: null
        inputMethodHints: Qt.ImhNoPredictiveText
        EnterKey.type: Qt.EnterKeySearch
        onTextChanged: debounce.changed(text)
    }
    IconButton {
        id: clear
        objectName: "searchClearButton"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        iconSize: 12
        iconPath: "assets/icons/x.svg"
        tooltip: Tr.t("clear_search")
        visible: field.text !== ""
        onTapped: {
            field.clear()
            field.forceActiveFocus()
        }
    }
    Component.onDestruction: debounce.stop()
}
