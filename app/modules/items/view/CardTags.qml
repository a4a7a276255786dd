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

    // As many chips as can show, each taking the tag at its place: a card
    // reused for another item keeps its chips (a model of the tags
    // themselves would make them anew for each item).
    Repeater {
        model: root.shownAtMost
        ReadOnlyChip {
            required property int index
            readonly property string tag: index < root.shown.length ? root.shown[index] : ""
            objectName: "cardTag_" + tag
            visible: tag !== ""
            label: tag
            maxWidth: Math.max(40, (root.width - 40) / root.shownAtMost)
        }
    }
    ReadOnlyChip {
        objectName: "cardTagsMore"
        visible: root.more > 0
        label: "+" + root.more
    }
}
