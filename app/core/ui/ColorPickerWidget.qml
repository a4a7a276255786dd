pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core

// A row of colour swatches; `selectedColor` is a palette key such as
// "#FF6B6B", or empty for none. A tap reports the choice; the owner passes
// it back as `selectedColor`.
Column {
    id: root

    property string selectedColor: ""
    readonly property var palette: ["#FF6B6B", "#FFB347", "#FFD93D", "#6BCB77",
                                    "#4D96FF", "#9B59B6", "#E84393", "#00CEC9"]

    signal colorChosen(string color)

    spacing: 8

    AppText {
        width: root.width
        text: Tr.t("color_label")
        textStyle: AppTextStyles.labelStrong
        color: AppColors.softIcon
    }
    Flow {
        width: root.width
        spacing: 8
        ColorCircle {
            objectName: "colorNone"
            fill: AppColors.surface
            selected: root.selectedColor === ""
            SvgIcon {
                anchors.centerIn: parent
                size: 16
                path: "assets/icons/block.svg"
                color: AppColors.muted
            }
            onTapped: root.colorChosen("")
        }
        Repeater {
            model: root.palette
            ColorCircle {
                required property string modelData
                objectName: "color_" + modelData
                fill: modelData
                selected: root.selectedColor.toUpperCase() === modelData
                SvgIcon {
                    anchors.centerIn: parent
                    size: 16
                    visible: parent.selected
                    path: "assets/icons/check.svg"
                    color: "white"
                }
                onTapped: root.colorChosen(modelData)
            }
        }
    }
}
