pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Collections

// Where the selected collection sits: its ancestors and itself, root first.
Item {
    id: root

    // A CollectionValue (or null / an invalid value for none).
    property var collection: Collections.collectionOfInterest
    readonly property bool hasCollection: root.collection !== null && root.collection !== undefined
                                          && root.collection.valid
    readonly property var entries: {
        if (!root.hasCollection)
            return []
        const crumb = root.collection.breadCrumb
        return crumb.length > 0 ? crumb : [root.collection.displayName]
    }
    // Without a stored path the name alone shows, in the primary colour.
    readonly property bool nameOnly: root.hasCollection && root.collection.breadCrumb.length === 0

    implicitWidth: root.hasCollection ? crumbs.implicitWidth : 56
    implicitHeight: root.hasCollection ? crumbs.implicitHeight : 0

    Row {
        id: crumbs
        objectName: "breadcrumbRow"
        visible: root.hasCollection
        spacing: 6
        Repeater {
            model: root.entries
            Row {
                id: entry
                required property string modelData
                required property int index
                readonly property bool last: index === root.entries.length - 1
                spacing: 6
                AppText {
                    objectName: "breadcrumbEntry"
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData
                    wrapMode: Text.NoWrap
                    textStyle: entry.last ? AppTextStyles.labelStrong : AppTextStyles.label
                    color: root.nameOnly ? AppColors.accentText : (entry.last ? AppColors.strongText : AppColors.muted)
                }
                SvgIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !entry.last
                    size: 10
                    path: "assets/icons/chevron-down.svg"
                    color: AppColors.muted
                    rotation: root.LayoutMirroring.enabled ? 90 : -90
                }
            }
        }
    }
}
