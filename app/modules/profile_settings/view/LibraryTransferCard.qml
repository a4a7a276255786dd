import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Brinka.Core
import Brinka.Items
import Brinka.Transfer
import Brinka.Profile

// The library in and out: import a browser's or a service's bookmark file
// (a preview first, then progress that can be stopped), export everything
// as a bookmark file or as Brinka's JSON.
ProfileCard {
    id: root

    readonly property alias transfer: transfer
    readonly property alias duplicates: duplicates
    function count(n) {
        return Number(n).toLocaleString(Qt.locale(LanguageManager.lang), "f", 0)
    }

    title: Tr.t("your_library")
    subtitle: Tr.t("your_library_sub")

    BookmarkTransferController {
        id: transfer
        onChanged: {
            if (state === BookmarkTransferController.Done)
                Dialogs.showCustomToast(Tr.t("import_done").arg(root.count(added)).arg(root.count(alreadyThere)),
                                        ToastType.Success)
            if (state === BookmarkTransferController.Done)
                duplicates.reload()
            else if (state === BookmarkTransferController.Failed)
                Dialogs.showCustomToast(Tr.t(error === "not_a_bookmark_file" ? error : "import_failed"),
                                        ToastType.Error)
        }
        onExported: (written, links) => Dialogs.showCustomToast(
                        written ? Tr.t("export_done").arg(root.count(links)) : Tr.t("export_failed"),
                        written ? ToastType.Success : ToastType.Error)
    }

    // The addresses saved more than once, counted when the card shows.
    DuplicatesModel {
        id: duplicates
    }
    // Counted only while the card is shown: the scan reads every row.
    function countIfShown() {
        if (root.visible)
            duplicates.reload()
    }
    // Once the card has its place (a hidden page's card is not counted).
    Timer {
        id: countLater
        interval: 0
        onTriggered: root.countIfShown()
    }
    Component.onCompleted: {
        countLater.start()
        root.takeDroppedFile()
    }
    // A bookmark file dropped on the library: its preview, as if chosen here.
    function takeDroppedFile() {
        const file = LinkCapture.takePendingImport()
        if (String(file) !== "")
            transfer.chooseFile(file)
    }
    Connections {
        target: LinkCapture
        function onImportRequested() {
            root.takeDroppedFile()
        }
    }
    onVisibleChanged: root.countIfShown()

    Loader {
        id: openDialog
        active: false
        // Qt 6.4's Loader creates no bound component, so this file stays unbound; the
        // marked lines read outer ids from its loaded components, which qmllint cannot follow.
        sourceComponent: FileDialog {
            title: Tr.t("import_bookmarks")
            nameFilters: [Tr.t("bookmark_files") + " (*.html *.htm *.json)"]
            onAccepted: transfer.chooseFile(selectedFile) // qmllint disable unqualified
        }
        onLoaded: (item as FileDialog).open()
    }
    // Made anew for each export, so the fallback dialog (Qt Quick's own,
    // where the platform has none) offers the default name again rather
    // than the text left in its name field last time.
    Loader {
        id: saveDialog
        active: false
        // Qt 6.4's Loader creates no bound component, so this file stays unbound; the
        // marked lines read outer ids from its loaded components, which qmllint cannot follow.
        sourceComponent: FileDialog {
            title: Tr.t("export_library")
            fileMode: FileDialog.SaveFile
            acceptLabel: Tr.t("save")
            defaultSuffix: "html"
            nameFilters: [Tr.t("bookmark_files") + " (*.html)", "JSON (*.json)"]
            onAccepted: transfer.exportTo(selectedFile, String(selectedFile).endsWith(".json") ? "json" : "html") // qmllint disable unqualified
            // Qt 6.4's type information declares Qt.callLater a property, not a method.
            onVisibleChanged: if (!visible) Qt.callLater(() => saveDialog.active = false) // qmllint disable unqualified type
        }
        onLoaded: {
            const dialog = item as FileDialog
            dialog.selectedFile = String(dialog.currentFolder).replace(/\/$/, "") + "/brinka-library.html"
            dialog.open()
        }
    }

    Column {
        width: parent.width
        spacing: 12

        AppText {
            objectName: "importPreview"
            width: parent.width
            visible: transfer.state === BookmarkTransferController.Ready
            textFormat: Text.PlainText
            text: Tr.t("import_preview").arg(root.count(transfer.links)).arg(root.count(transfer.folders))
                  .arg(root.count(transfer.alreadyThere)).arg(root.count(transfer.skipped))
            color: AppColors.strongText
        }
        // What reading the file left out or changed, one line per kind with its reason.
        Repeater {
            model: transfer.state === BookmarkTransferController.Ready
                   || transfer.state === BookmarkTransferController.Done ? transfer.adjustments : []
            delegate: AppText {
                required property var modelData
                objectName: "importAdjustment"
                width: parent.width
                textFormat: Text.PlainText
                text: Tr.t(modelData.key).arg(root.count(modelData.count))
                color: AppColors.muted
            }
        }
        Column {
            width: parent.width
            spacing: 6
            visible: transfer.state === BookmarkTransferController.Importing
                     || transfer.state === BookmarkTransferController.Reading
            AppText {
                objectName: "importProgress"
                width: parent.width
                text: transfer.state === BookmarkTransferController.Reading
                      ? Tr.t("reading_file")
                      : Tr.t("importing_progress").arg(root.count(transfer.done)).arg(root.count(transfer.total))
                color: AppColors.muted
            }
            ProgressBar {
                width: parent.width
                indeterminate: transfer.state === BookmarkTransferController.Reading
                value: transfer.total > 0 ? transfer.done / transfer.total : 0
            }
        }
        // The imported links' pages being fetched for their details, and
        // the items' pages for their readable copies (the same fetches,
        // paused together). Where the registry holds no such work (the view
        // tests), LinkChecks has no properties: every read below compares,
        // so nothing is undefined.
        Column {
            width: parent.width
            spacing: 6
            visible: LinkChecks.active === true
            AppText {
                objectName: "detailsProgress"
                width: parent.width
                visible: LinkChecks.total > 0
                text: LinkChecks.active !== true ? ""
                      : Tr.t(LinkChecks.paused ? "fetching_details_paused" : "fetching_details")
                        .arg(root.count(LinkChecks.done)).arg(root.count(LinkChecks.total))
                color: AppColors.muted
            }
            ProgressBar {
                width: parent.width
                visible: LinkChecks.total > 0
                value: LinkChecks.total > 0 ? LinkChecks.done / LinkChecks.total : 0
            }
            AppText {
                objectName: "copiesProgress"
                width: parent.width
                visible: LinkChecks.copying === true
                text: LinkChecks.copying !== true ? ""
                      : Tr.t(LinkChecks.paused ? "making_copies_paused" : "making_copies")
                        .arg(root.count(LinkChecks.copiesDone)).arg(root.count(LinkChecks.copiesTotal))
                color: AppColors.muted
            }
            ProgressBar {
                width: parent.width
                visible: LinkChecks.copying === true
                value: LinkChecks.copiesTotal > 0 ? LinkChecks.copiesDone / LinkChecks.copiesTotal : 0
            }
            OutlinedActionButton {
                objectName: "pauseDetailsButton"
                accent: AppColors.muted
                actionText: Tr.t(LinkChecks.paused === true ? "resume" : "pause")
                onClicked: LinkChecks.paused ? LinkChecks.resume() : LinkChecks.pause()
            }
        }
        Flow {
            width: parent.width
            spacing: 12
            OutlinedActionButton {
                objectName: "importBookmarksButton"
                visible: transfer.state !== BookmarkTransferController.Ready
                         && transfer.state !== BookmarkTransferController.Importing
                actionText: Tr.t("import_bookmarks")
                isLoading: transfer.state === BookmarkTransferController.Reading
                onClicked: openDialog.active ? (openDialog.item as FileDialog).open() : openDialog.active = true
            }
            OutlinedActionButton {
                objectName: "confirmImportButton"
                visible: transfer.state === BookmarkTransferController.Ready
                actionText: Tr.t("import")
                onClicked: transfer.startImport()
            }
            OutlinedActionButton {
                objectName: "cancelImportButton"
                visible: transfer.state === BookmarkTransferController.Ready
                         || transfer.state === BookmarkTransferController.Importing
                accent: AppColors.muted
                actionText: Tr.t("cancel")
                onClicked: transfer.state === BookmarkTransferController.Importing ? transfer.cancel() : transfer.reset()
            }
            OutlinedActionButton {
                objectName: "exportLibraryButton"
                visible: transfer.state !== BookmarkTransferController.Importing
                actionText: Tr.t("export_library")
                isLoading: transfer.state === BookmarkTransferController.Exporting
                onClicked: saveDialog.active = true
            }
            OutlinedActionButton {
                objectName: "duplicatesButton"
                visible: transfer.state !== BookmarkTransferController.Importing
                actionText: Tr.t("duplicates_count").arg(root.count(duplicates.groupCount))
                onClicked: TransferDialogs.showDuplicatesDialog().then(function() { duplicates.reload() })
            }
        }
    }
}
