import QtQuick
import QtQuick.Layouts
import Brinka.Core
import Brinka.Collections

// What both row styles share: connector lines, leading icon, name with the
// pin mark, the actions menu and the expand arrow. A press that moves turns
// into a drag, reported to the list; a press that does not is a tap.
Item {
    id: root

    // A CollectionValue.
    property var collection: null
    property int depth: 0
    property bool isLast: false
    property var ancestorFlags: []
    property bool expanded: false
    // 0 collapsed .. 1 expanded, following the expansion animation.
    property real progress: 0
    property bool highlighted: false
    property bool showActions: true
    // Desktop rows react to a tap anywhere; mobile rows only on the name.
    property bool wholeRowTaps: true
    property bool draggable: false
    property color textColor: AppColors.strongText
    property color lineColor: AppColors.faintBorder
    property color highlightColor: "transparent"
    property color hoverColor: "transparent"
    property var nameSizes: [14, 13, 12]
    property real verticalPadding: 0
    property real fixedHeight: -1
    readonly property bool showsArrow: root.depth <= 1
    readonly property string displayName: root.collection ? root.collection.displayName : ""
    readonly property bool dragging: pointer.dragging

    signal tapped()
    signal toggleRequested()
    signal addChildRequested()
    signal dragMoved(real sceneY, real offset)
    signal dragDropped(real sceneY)

    implicitHeight: root.fixedHeight >= 0 ? root.fixedHeight
                                          : Math.max(content.implicitHeight, 24) + 2 * root.verticalPadding
    // Tab reaches the row; Enter or Space opens it, as a tap does.
    activeFocusOnTab: true
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: root.depth * 24
        radius: 8
        color: root.highlighted ? root.highlightColor : (pointer.containsMouse ? root.hoverColor : "transparent")
    }

    FocusRing {
        anchors.fill: parent
        anchors.leftMargin: root.depth * 24
        radius: 8
        visible: root.activeFocus
    }

    TreeLinePainter {
        anchors.left: parent.left
        width: root.depth * 24
        height: root.height
        visible: root.depth > 0
        depth: root.depth
        isLast: root.isLast
        ancestorFlags: root.ancestorFlags
        color: root.lineColor
    }

    MouseArea {
        id: pointer
        property real pressY: 0
        property bool dragging: false
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: root.draggable
        cursorShape: dragging ? Qt.ClosedHandCursor
                              : (root.draggable && root.depth > 0 ? Qt.OpenHandCursor : Qt.PointingHandCursor)
        // Scene positions: the row itself moves while it is dragged.
        onPressed: (mouse) => {
            pressY = pointer.mapToItem(null, mouse.x, mouse.y).y
            dragging = false
        }
        onPositionChanged: (mouse) => {
            if (!pressed || !root.draggable)
                return
            const sceneY = pointer.mapToItem(null, mouse.x, mouse.y).y
            if (!dragging && Math.abs(sceneY - pressY) >= 6)
                dragging = true
            if (dragging)
                root.dragMoved(sceneY, sceneY - pressY)
        }
        onReleased: (mouse) => {
            if (dragging) {
                dragging = false
                root.dragDropped(pointer.mapToItem(null, mouse.x, mouse.y).y)
                return
            }
            if (!containsMouse)
                return
            const onName = nameText.contains(nameText.mapFromItem(pointer, mouse.x, mouse.y))
            if (root.wholeRowTaps || onName)
                root.tapped()
        }
        onCanceled: dragging = false
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: root.depth * 24 + 8
        anchors.rightMargin: 4
        spacing: 8

        CollectionLeadingIcon {
            visible: root.depth <= 1
            depth: root.depth
            emoji: root.collection ? root.collection.icon : ""
            color: root.textColor
        }
        AppText {
            id: nameText
            objectName: "collectionName"
            Layout.fillWidth: false
            Layout.maximumWidth: content.width - 100
            text: root.displayName
            color: root.textColor
            font.pixelSize: root.nameSizes[Math.min(root.depth, 2)]
            font.weight: root.depth === 0 ? Font.Medium : Font.Normal
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            lineHeight: 1
        }
        SvgIcon {
            objectName: "collectionPinMark"
            visible: root.collection !== null && root.collection.pinned
            size: 12
            path: "assets/icons/pin.svg"
            color: root.textColor
            opacity: 0.7
        }
        SvgIcon {
            objectName: "collectionWaitingMark"
            // A change of the collection waits to be sent.
            visible: root.collection !== null && Outbox !== null && Outbox.revision >= 0
                     && Outbox.isWaiting("collections.", String(root.collection.collectionId))
            size: 12
            path: "assets/icons/clock.svg"
            color: root.textColor
            opacity: 0.7
            Accessible.role: Accessible.Indicator
            Accessible.name: Tr.t("saved_offline")
        }
        Item { Layout.fillWidth: true }
        CollectionActions {
            visible: root.showActions
            collection: root.collection
            depth: root.depth
            onAddChildRequested: root.addChildRequested()
        }
        Item {
            objectName: "expandArrow"
            visible: root.showsArrow
            implicitWidth: 24
            implicitHeight: 24
            SvgIcon {
                anchors.centerIn: parent
                size: 16
                path: "assets/icons/chevron-down.svg"
                color: root.textColor
                // A quarter turn towards the reading direction while collapsed.
                rotation: (1 - root.progress) * (root.LayoutMirroring.enabled ? 90 : -90)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.toggleRequested()
            }
        }
    }
}
