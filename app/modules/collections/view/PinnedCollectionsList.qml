pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Brinka.Core
import Brinka.Collections

// The strip of pinned collections (desktop home, mobile library).
Item {
    id: root

    property bool mobileLayout: Window.window ? UiKit.isMobile(Window.window.width) : false
    readonly property int status: Collections.pinnedCollectionsStatus
    readonly property bool showsList: root.status === UiStatus.Success && Collections.pinnedCollections.count > 0

    implicitHeight: {
        if (root.status === UiStatus.Loading)
            return 48
        if (root.status === UiStatus.Error)
            return errorText.implicitHeight + 16
        return root.showsList ? content.implicitHeight : 0
    }

    Spinner {
        anchors.centerIn: parent
        visible: root.status === UiStatus.Loading
        color: AppColors.primary
    }
    AppText {
        id: errorText
        objectName: "pinnedError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        visible: root.status === UiStatus.Error
        horizontalAlignment: Text.AlignHCenter
        text: Tr.failure(Collections.pinnedCollectionsError)
        color: AppColors.muted
    }

    Column {
        id: content
        width: root.width
        visible: root.showsList
        spacing: 10

        Row {
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                path: "assets/icons/pin.svg"
                color: AppColors.muted
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("pinned_collections")
                textStyle: AppTextStyles.labelStrong
                color: AppColors.muted
            }
        }
        ListView {
            id: strip
            objectName: "pinnedStrip"
            width: parent.width
            height: root.mobileLayout ? 50 : 145
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: Collections.pinnedCollections
            ScrollBar.horizontal: ScrollBar {
                policy: root.mobileLayout ? ScrollBar.AlwaysOff : ScrollBar.AlwaysOn
                height: 4
            }
            delegate: PinnedCollectionCard {
                required property var collection
                mobileLayout: root.mobileLayout
                value: collection
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: AppColors.faintBorder
        }
    }
}
