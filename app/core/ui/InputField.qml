import QtQuick
import QtQuick.Controls
import Brinka.Core

// The app's text field: filled with the background colour, outlined, the
// primary colour while focused and red while `errorText` is set; the error
// shows under it.
Column {
    id: root

    property alias text: field.text
    property alias hint: field.placeholderText
    property alias field: field
    property bool obscureText: false
    property bool autofocus: false
    property int inputMethodHints: Qt.ImhNone
    property string errorText: ""
    property Component prefixIcon: null
    property Component suffixIcon: null
    property real horizontalPadding: 20
    property real verticalPadding: 13
    property color borderColor: AppColors.faintBorder
    property real borderWidth: 0.9
    property real borderRadius: 12
    readonly property bool invalid: errorText !== ""

    signal accepted()
    signal edited(string text)

    spacing: 4

    TextField {
        id: field
        width: root.width
        focus: root.autofocus
        echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
        inputMethodHints: root.inputMethodHints
        color: AppColors.strongText
        placeholderTextColor: AppColors.muted
        selectionColor: AppColors.amberSelection
        selectedTextColor: AppColors.strongText
        font.family: LanguageManager.fontFamily
        font.pixelSize: 16
        // The start and end insets swap sides in a right-to-left layout.
        readonly property real startInset: prefixSlot.active ? prefixSlot.width + 8 : 0
        readonly property real endInset: suffixSlot.active ? suffixSlot.width + 8 : 0
        leftPadding: root.horizontalPadding + (LanguageManager.isAr ? endInset : startInset)
        rightPadding: root.horizontalPadding + (LanguageManager.isAr ? startInset : endInset)
        topPadding: root.verticalPadding
        bottomPadding: root.verticalPadding
        onAccepted: root.accepted()
        onTextEdited: root.edited(text)
        background: Rectangle {
            radius: root.borderRadius
            color: AppColors.background
            border.width: root.invalid ? 0.9 : (field.activeFocus ? Math.max(root.borderWidth, 1.2) : root.borderWidth)
            border.color: root.invalid ? "#E53935" : (field.activeFocus ? AppColors.primary : root.borderColor)
        }
        ComponentSlot {
            id: prefixSlot
            active: root.prefixIcon !== null
            sourceComponent: root.prefixIcon
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: root.horizontalPadding
        }
        ComponentSlot {
            id: suffixSlot
            active: root.suffixIcon !== null
            sourceComponent: root.suffixIcon
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: root.horizontalPadding - 8
        }
    }

    AppText {
        objectName: "fieldError"
        width: root.width
        visible: root.invalid
        text: root.errorText
        color: "#E53935"
        font.pixelSize: 12
        leftPadding: 4
        rightPadding: 4
    }
}
