import QtQuick
import Brinka.Core

// One sample card of the onboarding: it looks like a card of the library.
Rectangle {
    id: root

    property var sample: ({})

    radius: 16
    color: AppColors.surface
    border.color: AppColors.faintBorder
    clip: true

    Rectangle {
        id: cover
        width: parent.width
        height: 170
        radius: 16
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: root.sample.from || "#5A2478" }
            GradientStop { position: 1; color: root.sample.to || "#2A0E38" }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: root.sample.to || "#2A0E38"
        }
        Rectangle {
            visible: root.sample.pinned === true
            x: parent.width - 40
            y: 12
            width: 28
            height: 28
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.9)
            SvgIcon {
                anchors.centerIn: parent
                size: 14
                path: "assets/icons/pin.svg"
                color: AppColors.amberAccent
            }
        }
    }
    Column {
        x: 14
        y: cover.height + 12
        width: parent.width - 28
        spacing: 8
        Row {
            visible: !!root.sample.platform
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                path: root.sample.icon || "assets/icons/globe-svgrepo-com.svg"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.sample.platform || ""
                color: AppColors.softIcon
                font.pixelSize: 11
                font.family: "FrauncesRegular"
            }
        }
        Row {
            width: parent.width
            spacing: 6
            Text {
                id: titleText
                width: parent.width - 20
                text: root.sample.title || "—"
                color: AppColors.strongText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                font.family: UiKit.fontFamilyForText(titleText.text)
                horizontalAlignment: UiKit.isRtlText(titleText.text) ? Text.AlignRight : Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
            SvgIcon {
                size: 14
                path: "assets/icons/external-link.svg"
                color: AppColors.muted
            }
        }
        Text {
            text: root.sample.url || "—"
            color: AppColors.muted
            font.pixelSize: 11
        }
        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: root.sample.tags || []
                ReadOnlyChip {
                    required property string modelData
                    label: modelData
                }
            }
        }
    }
}
