import QtQuick
import Brinka.Core
import Brinka.Collections

// The mobile row: as high as its content, divided from the next, every row
// with its actions; only the name opens the collection.
CollectionRowBase {
    id: root

    readonly property bool openRoot: root.depth === 0 && root.expanded

    verticalPadding: 10
    wholeRowTaps: false
    showActions: true
    textColor: root.openRoot ? (AppColors.isDark ? AppColors.amberAccent : AppColors.primary) : AppColors.strongText
    lineColor: AppColors.isDark ? Qt.rgba(AppColors.onHighlight.r, AppColors.onHighlight.g, AppColors.onHighlight.b, 0.3) : AppColors.strongBorder
    hoverColor: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.04)
    nameSizes: [16, 14, 13]

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.depth * 24 + 8
        anchors.bottom: parent.bottom
        height: 1
        color: AppColors.faintBorder
    }
}
