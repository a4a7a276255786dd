import QtQuick
import Brinka.Core

// One part of a PageStagger page: fades in and slides from below
// ("fadeSlideUp"), from the left ("fadeSlideLeft") or from the right
// ("fadeSlideRight") over 450 ms of its PageStagger's run.
Item {
    id: root

    property string animation: "fadeSlideUp"
    default property alias content: holder.data
    property PageStagger stagger: null
    property int order: -1
    readonly property real start: stagger && order >= 0 ? Math.min(1, Math.max(0, order * stagger.itemDelay / 2000)) : 0
    readonly property real end: Math.min(1, Math.max(0, start + 450 / 2000))
    readonly property real v: {
        if (!stagger || order < 0)
            return 1
        const t = end > start ? Math.min(1, Math.max(0, (stagger.progress - start) / (end - start))) : 1
        return 1 - Math.pow(1 - t, 3)
    }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: v

    Item {
        id: holder
        width: root.width
        height: root.height
        transform: Translate {
            x: root.animation === "fadeSlideLeft" ? -(1 - root.v) * 20
               : root.animation === "fadeSlideRight" ? (1 - root.v) * 20 : 0
            y: root.animation === "fadeSlideUp" ? (1 - root.v) * 24 : 0
        }
    }

    Component.onCompleted: {
        let p = parent
        while (p && !(p.isPageStagger === true))
            p = p.parent
        if (p) {
            stagger = p as PageStagger
            order = p.register()
        }
    }
}
