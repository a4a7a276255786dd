import QtQuick
import Brinka.Core
import Brinka.Items

// Quick add: a link and a collection in, the page read and the item stored.
// The step follows the items state holder's outcome of the last change.
Item {
    id: root

    objectName: "quickAddDialog"
    // The collection to file the item in (a CollectionValue, or null).
    property var selectedCollection: null
    // A link handed over (the browser, a paste, a drop); else the clipboard's.
    property string startUrl: ""
    // Its title, kept when the page gives none.
    property string startTitle: ""
    readonly property real screenWidth: Window.width > 0 ? Window.width : 1280
    readonly property real screenHeight: Window.height > 0 ? Window.height : 800
    readonly property bool mobile: UiKit.isMobile(screenWidth)
    // 0: the link, 1: analysing, 2: the error.
    readonly property int step: Items.postItemStatus === UiStatus.Loading ? 1
                                : Items.postItemStatus === UiStatus.Error ? 2 : 0
    readonly property Item currentStep: step === 1 ? analyzing : step === 2 ? failure : urlStep
    property bool done: false
    // The link being checked against the library before it is saved.
    property string checkedUrl: ""
    readonly property alias duplicates: duplicates

    signal closeRequested(var result)

    // A link already in the library is saved only once the user says so.
    function extract() {
        const url = ItemForms.completedUrl(urlStep.url)
        urlStep.errorKey = ItemForms.urlError(url)
        if (urlStep.errorKey !== "" || duplicates.found)
            return
        if (url !== urlStep.url)
            urlStep.url = url
        root.checkedUrl = url
        duplicates.check(url, "")
    }
    function saveAnyway() {
        const url = root.checkedUrl
        duplicates.clear()
        Items.addItemFromUrlIn(root.selectedCollection, url, root.titleFor(url))
    }
    function openDuplicate() {
        const id = duplicates.itemId
        const item = duplicates.item
        root.done = true
        root.closeRequested(false)
        ItemDialogs.showItemDetails(id, item)
    }
    // The handed-over title goes with the handed-over link only.
    function titleFor(url) {
        return url === root.startUrl ? root.startTitle : ""
    }
    function reset() {
        Items.resetPostStatus()
    }

    implicitWidth: mobile ? screenWidth * 0.9 : 600
    implicitHeight: Math.max(screenHeight * 0.1,
                             Math.min(screenHeight * 0.6, currentStep.implicitHeight + 48))
    clip: true

    // The dialog sets its properties once the content is made.
    onStartUrlChanged: if (root.startUrl !== "") urlStep.url = root.startUrl
    Component.onCompleted: {
        // An outcome left from an earlier dialog must not close this one.
        Items.resetPostStatus()
        urlStep.url = root.startUrl !== "" ? root.startUrl : ItemForms.clipboardUrl()
        urlStep.focusUrl()
    }

    DuplicateCheck {
        id: duplicates
        onChecked: found => {
            if (!found && root.checkedUrl !== "")
                Items.addItemFromUrlIn(root.selectedCollection, root.checkedUrl, root.titleFor(root.checkedUrl))
        }
    }
    Connections {
        target: urlStep
        function onUrlChanged() {
            duplicates.clear()
        }
    }

    Connections {
        target: Items
        function onPostItemStatusChanged() {
            if (Items.postItemStatus !== UiStatus.Success || root.done)
                return
            root.done = true
            root.closeRequested(true)
            Dialogs.showCustomToast(Tr.t(Items.savedMessageKey()), ToastType.Success)
        }
    }

    QuickAddStep {
        shown: root.step === 0
        UrlInputStep {
            id: urlStep
            width: parent.width
            mobile: root.mobile
            selectedCollection: root.selectedCollection
            duplicateCheck: duplicates
            onCollectionChosen: collection => root.selectedCollection = collection
            onExtractRequested: root.extract()
            onOpenDuplicateRequested: root.openDuplicate()
            onSaveAnywayRequested: root.saveAnyway()
        }
    }
    QuickAddStep {
        shown: root.step === 1
        AnalyzingDataStep {
            id: analyzing
            width: parent.width
        }
    }
    QuickAddStep {
        shown: root.step === 2
        ErrorState {
            id: failure
            objectName: "quickAddError"
            width: parent.width
            message: Tr.t("failed_to_save")
            onRetry: root.reset()
        }
    }
}
