import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Collections

// The inline field that creates a collection (under `parentCollection`, or
// at the root). Enter or the tick submits; a tap outside submits what was
// typed, or closes the empty field.
Item {
    id: root

    // A CollectionValue, or null for a root collection.
    property var parentCollection: null
    // The list's controller whose root add field this is, if any.
    property NestedCollectionsController controller: null
    property alias text: input.text
    // This field's add is in flight: only its own outcome closes or clears it,
    // so a later, unrelated publication never wipes what is being typed.
    property bool waitingForAdd: false
    readonly property bool loading: root.waitingForAdd
                                    && Collections.addCollectionStatus === UiStatus.Loading

    // The field was closed without adding.
    signal closed()
    // The collection typed here was added.
    signal added()

    function submit() {
        if (root.waitingForAdd || !CollectionForms.canAddName(input.text))
            return
        root.waitingForAdd = true
        Collections.addCollection(input.text, root.parentCollection)
    }
    function close() {
        if (root.controller)
            root.controller.showAddField = false
        root.closed()
        input.focus = false
    }

    implicitHeight: 36
    Component.onCompleted: input.forceActiveFocus()

    Connections {
        target: Collections
        function onAddCollectionStatusChanged() {
            if (!root.waitingForAdd)
                return
            const status = Collections.addCollectionStatus
            if (status === UiStatus.Success) {
                root.waitingForAdd = false
                input.text = ""
                if (root.controller)
                    root.controller.showAddField = false
                root.added()
            } else if (status === UiStatus.Error) {
                // The name stays for another try.
                root.waitingForAdd = false
            }
        }
    }

    OutsideTapWatcher {
        target: root
        active: root.visible
        onTappedOutside: {
            if (input.text !== "")
                root.submit()
            else
                root.close()
        }
    }

    TextField {
        id: input
        objectName: "addCollectionInput"
        anchors.fill: parent
        color: AppColors.strongText
        placeholderText: Tr.t("collection_name")
        placeholderTextColor: AppColors.muted
        selectionColor: AppColors.amberSelection
        selectedTextColor: AppColors.strongText
        font.family: LanguageManager.fontFamily
        font.pixelSize: 14
        verticalAlignment: TextInput.AlignVCenter
        topPadding: 0
        bottomPadding: 0
        leftPadding: LanguageManager.isAr ? 36 : 34
        rightPadding: LanguageManager.isAr ? 34 : 36
        onAccepted: root.submit()
        Keys.onEscapePressed: if (input.text === "") root.close()
        background: Rectangle {
            radius: 8
            color: AppColors.background
            border.width: input.activeFocus ? 1.2 : 0.9
            border.color: input.activeFocus ? AppColors.primary : AppColors.faintBorder
        }
    }
    SvgIcon {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        size: 16
        path: "assets/icons/folder.svg"
        color: AppColors.muted
    }
    Item {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        Spinner {
            objectName: "addCollectionSpinner"
            anchors.centerIn: parent
            width: 16
            height: 16
            visible: root.loading
            color: AppColors.primary
        }
        SvgIcon {
            objectName: "addCollectionTick"
            anchors.centerIn: parent
            visible: !root.loading && input.text !== ""
            size: 18
            path: "assets/icons/check-circle.svg"
            color: AppColors.primary
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: root.submit()
            }
        }
    }
}
