import QtQuick
import QtQuick.Controls
import Brinka.Core

// Quick add while the page is read and the item stored.
Column {
    id: root

    objectName: "analyzingStep"
    spacing: 16
    topPadding: 12
    bottomPadding: 12

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 20
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.18) }
            GradientStop { position: 1; color: Qt.rgba(AppColors.amberAccent.r, AppColors.amberAccent.g, AppColors.amberAccent.b, 0.25) }
        }
        AiAnimation {
            anchors.centerIn: parent
            busy: true
            width: 48
            height: 48
        }
    }
    AppText {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: Tr.t("analyzing_link")
        textStyle: AppTextStyles.subtitle
    }
    AppText {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: Tr.t("analyzing_subtitle")
        textStyle: AppTextStyles.body
        color: AppColors.muted
    }
    ProgressBar {
        id: bar
        width: root.width
        indeterminate: true
        background: Rectangle {
            implicitHeight: 4
            radius: 2
            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15)
        }
        contentItem: Item {
            implicitHeight: 4
            clip: true
            Rectangle {
                width: parent.width * 0.3
                height: 4
                radius: 2
                color: AppColors.primary
                NumberAnimation on x {
                    running: bar.visible && root.visible && Motion.progressRunning
                    loops: Animation.Infinite
                    // Its own width: the content item is as wide as the bar's
                    // available width.
                    from: -bar.availableWidth * 0.3
                    to: bar.width
                    duration: 1200
                }
            }
        }
    }
}
