import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Items

// The item's readable copy in the details sheet: what is known of it (its
// length, no readable text, a failed fetch) and "Get the copy again".
// Hidden where copies are not kept on this device.
ColumnLayout {
    id: root

    property string itemId: ""
    readonly property alias copy: copy
    function count(n) {
        return Number(n).toLocaleString(Qt.locale(LanguageManager.lang), "f", 0)
    }

    spacing: 6
    visible: copy.available && copy.stateKey !== ""

    ItemCopy {
        id: copy
        itemId: root.itemId
    }
    AppText {
        text: Tr.t("readable_copy")
        textStyle: AppTextStyles.labelStrong
        color: AppColors.muted
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        AppText {
            objectName: "readableCopyState"
            Layout.fillWidth: true
            text: copy.fetching ? Tr.t("readable_copy_fetching")
                  : copy.stateKey === "readable_copy_ready"
                    ? Tr.t("readable_copy_ready").arg(root.count(copy.wordCount)).arg(root.count(copy.readingMinutes))
                    : copy.stateKey !== "" ? Tr.t(copy.stateKey) : ""
            color: copy.stateKey === "readable_copy_ready" ? AppColors.strongText : AppColors.muted
        }
        IconButton {
            objectName: "getCopyAgainButton"
            iconPath: "assets/icons/refresh-cw.svg"
            tooltip: Tr.t("get_copy_again")
            enabled: !copy.fetching
            opacity: enabled ? 1 : 0.4
            onTapped: copy.getAgain()
        }
    }
}
