pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core

// Six still placeholder cards while the first load runs.
Column {
    id: root

    property real padding: 16

    spacing: 12
    topPadding: root.padding
    leftPadding: root.padding
    rightPadding: root.padding
    clip: true

    Repeater {
        model: 6
        delegate: Rectangle {
            width: root.width - 2 * root.padding
            height: 96
            radius: 12
            color: AppColors.surface
            border.color: AppColors.faintBorder
            Rectangle {
                id: block
                x: 10
                y: 10
                width: 76
                height: 76
                radius: 8
                color: AppColors.tintedPlaceholder
            }
            Column {
                id: lines
                anchors.left: block.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Repeater {
                    model: [0.9, 0.7, 0.5, 0.3]
                    delegate: Rectangle {
                        required property real modelData
                        width: lines.width * modelData
                        height: 10
                        radius: 5
                        color: AppColors.tintedPlaceholder
                    }
                }
            }
        }
    }
}
