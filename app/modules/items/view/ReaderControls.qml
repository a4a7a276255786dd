pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Items

// The reader's typography choices: the face, the text size, the line width
// and the page's colours. In the toolbar on a desktop, in a panel on a
// narrow window, where the groups wrap onto more lines.
Flow {
    id: root

    required property ReaderLook look

    spacing: 10

    component Choice: Rectangle {
        id: choice
        property string label
        property bool checked: false
        property string name
        signal tapped()
        objectName: choice.name
        implicitWidth: choiceText.implicitWidth + 20
        implicitHeight: 30
        radius: 8
        color: choice.checked ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.16)
                              : (choiceMouse.containsMouse ? Qt.rgba(AppColors.muted.r, AppColors.muted.g, AppColors.muted.b, 0.12)
                                                           : "transparent")
        border.color: choice.checked ? AppColors.primary : AppColors.faintBorder
        Accessible.role: Accessible.Button
        Accessible.name: choice.label
        Accessible.checked: choice.checked
        activeFocusOnTab: true
        Keys.onReturnPressed: choice.tapped()
        Keys.onEnterPressed: choice.tapped()
        Keys.onSpacePressed: choice.tapped()
        Text {
            id: choiceText
            anchors.centerIn: parent
            text: choice.label
            textFormat: Text.PlainText
            color: AppColors.strongText
            font.family: LanguageManager.fontFamily
            font.pixelSize: 13
        }
        MouseArea {
            id: choiceMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: choice.tapped()
        }
        FocusRing {
            anchors.fill: parent
            anchors.margins: -3
            radius: choice.radius + 3
            visible: choice.activeFocus
        }
    }

    Row {
        spacing: 4
        Choice {
            name: "readerSerif"
            label: Tr.t("reader_serif")
            checked: root.look.serif
            onTapped: root.look.serif = true
        }
        Choice {
            name: "readerSans"
            label: Tr.t("reader_sans")
            checked: !root.look.serif
            onTapped: root.look.serif = false
        }
    }
    Row {
        spacing: 4
        Choice {
            name: "readerSmaller"
            label: "A\u2212"
            Accessible.name: Tr.t("reader_smaller_text")
            opacity: root.look.canShrink ? 1 : 0.4
            onTapped: root.look.shrink()
        }
        Choice {
            name: "readerLarger"
            label: "A+"
            Accessible.name: Tr.t("reader_larger_text")
            opacity: root.look.canGrow ? 1 : 0.4
            onTapped: root.look.grow()
        }
    }
    Row {
        spacing: 4
        Repeater {
            model: ["reader_narrow", "reader_medium", "reader_wide"]
            Choice {
                required property string modelData
                required property int index
                name: "readerWidth" + index
                label: Tr.t(modelData)
                checked: root.look.lineWidth === index
                onTapped: root.look.lineWidth = index
            }
        }
    }
    Row {
        spacing: 4
        Choice {
            name: "readerThemeColours"
            label: Tr.t("reader_theme_colours")
            checked: !root.look.sepia
            onTapped: root.look.sepia = false
        }
        Choice {
            name: "readerSepia"
            label: Tr.t("reader_sepia")
            checked: root.look.sepia
            onTapped: root.look.sepia = true
        }
    }
}
