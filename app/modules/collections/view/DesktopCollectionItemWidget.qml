import QtQuick
import Brinka.Core
import Brinka.Collections

// The sidebar's row: 36 high on the sidebar colour, highlighted while it is
// the selected collection, which alone shows the actions menu.
CollectionRowBase {
    id: root

    readonly property bool openRoot: root.depth === 0 && root.expanded

    fixedHeight: 36
    wholeRowTaps: true
    highlighted: root.collection !== null && Collections.collectionOfInterest.valid
                 && Collections.collectionOfInterest.collectionId === root.collection.collectionId
    showActions: root.highlighted
    textColor: root.openRoot || root.highlighted ? "white"
                                                 : Qt.rgba(AppColors.onHighlight.r, AppColors.onHighlight.g, AppColors.onHighlight.b, 0.78)
    lineColor: Qt.rgba(AppColors.onHighlight.r, AppColors.onHighlight.g, AppColors.onHighlight.b, 0.22)
    highlightColor: AppColors.highlight
    hoverColor: Qt.rgba(1, 1, 1, 0.06)
    nameSizes: [14, 13, 12]
}
