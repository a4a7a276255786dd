pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core

// A card's tags on one line: the first few as chips, then "+N" for the rest.
Row {
    id: root

    property var tags: []
    // Narrow cards show two, so that the chips stay readable.
    property int shownAtMost: width < 240 ? 2 : 3
    readonly property var shown: (root.tags || []).slice(0, root.shownAtMost)
    readonly property int more: Math.max(0, (root.tags || []).length - root.shownAtMost)

    spacing: 4
    clip: true
    visible: root.shown.length > 0

    Repeater {
        model: root.shown
        ReadOnlyChip {
            required property string modelData
            objectName: "cardTag_" + modelData
            label: modelData
            maxWidth: Math.max(40, (root.width - 40) / root.shownAtMost)
        }
    }
    ReadOnlyChip {
        objectName: "cardTagsMore"
        visible: root.more > 0
        label: "+" + root.more
    }
}
