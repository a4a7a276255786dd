import QtQuick
import Brinka.Core
import Brinka.Collections
import Brinka.Items

// Quick add's first step: the link, the collection and the save button.
Column {
    id: root

    property bool mobile: false
    property var selectedCollection: null
    property alias url: urlField.text
    // The translation key of what is wrong with the link, or "".
    property string errorKey: ""
    // The check of the link against the library (a DuplicateCheck).
    property DuplicateCheck duplicateCheck: null

    signal collectionChosen(var collection)
    signal extractRequested()
    signal openDuplicateRequested()
    signal saveAnywayRequested()

    // Focused with its text selected: what the user types replaces a
    // pre-filled address rather than running on after it.
    function focusUrl() {
        urlField.field.forceActiveFocus()
        urlField.field.selectAll()
    }

    spacing: 20

    // Header: the animation, the title and the subtitle (stacked on mobile).
    Row {
        width: parent.width
        spacing: 12
        AiAnimation {
            width: 42
            height: 42
        }
        Flow {
            width: parent.width - 54
            spacing: root.mobile ? 2 : 10
            flow: Flow.LeftToRight
            AppText {
                objectName: "quickAddTitle"
                width: root.mobile ? parent.width : Math.min(implicitWidth, parent.width)
                text: Tr.t("quick_add_header")
                textStyle: AppTextStyles.title
            }
            AppText {
                width: root.mobile ? parent.width : Math.min(implicitWidth, parent.width)
                topPadding: root.mobile ? 0 : 5
                text: Tr.t("quick_add_header_dec")
                textStyle: AppTextStyles.body
                color: AppColors.muted
            }
        }
    }

    InputField {
        id: urlField
        objectName: "quickAddUrlField"
        width: parent.width
        hint: "https://"
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        field.EnterKey.type: Qt.EnterKeyGo
        errorText: root.errorKey === "" ? "" : Tr.t(root.errorKey)
        onEdited: root.errorKey = ""
        onAccepted: root.extractRequested()
        prefixIcon: Component {
            SvgIcon {
                size: 18
                path: "assets/icons/link.svg"
                color: AppColors.muted
            }
        }
    }

    DuplicateNotice {
        objectName: "quickAddDuplicate"
        width: parent.width
        check: root.duplicateCheck
        onOpenRequested: root.openDuplicateRequested()
        onSaveAnywayRequested: root.saveAnywayRequested()
    }

    TitleWithField {
        width: parent.width
        title: Tr.t("save_to")
        SelectCollectionWidget {
            objectName: "quickAddCollection"
            width: parent.width
            selected: root.selectedCollection
            onChosen: collection => root.collectionChosen(collection)
        }
    }

    // The note and the button: one row on desktop, stacked on mobile.
    Flow {
        width: parent.width
        spacing: 12
        Row {
            id: note
            width: root.mobile ? parent.width : parent.width - saveButton.width - 12
            height: root.mobile ? implicitHeight : saveButton.height
            spacing: 8
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 18
                path: "assets/icons/stars.svg"
                color: AppColors.amberAccent
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: note.width - 26
                text: Tr.t("ai_auto_tag")
                textStyle: AppTextStyles.label
                color: AppColors.muted
            }
        }
        MainButton {
            id: saveButton
            objectName: "extractSaveButton"
            width: root.mobile ? parent.width : Math.max(implicitWidth, 200)
            actionText: Tr.t("extract_save")
            child: Component {
                Row {
                    spacing: 8
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t("extract_save")
                        color: "white"
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        wrapMode: Text.NoWrap
                    }
                    SvgIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 18
                        path: "assets/icons/send.svg"
                        color: "white"
                        rotation: LanguageManager.isAr ? -180 / 1.9 : 0
                    }
                }
            }
            onClicked: root.extractRequested()
        }
    }
}
