import QtQuick
import Qt5Compat.GraphicalEffects
import Brinka.Core

// Blocks an outdated build: covers everything beneath it, takes all input,
// and offers only the download page.
FocusScope {
    id: root

    // What lies beneath, blurred when the renderer has shaders.
    property Item blurSource: null
    property string downloadUrl: UiKit.windowsDownloadUrl

    focus: visible
    Keys.onPressed: (event) => { event.accepted = true }
    Keys.onReleased: (event) => { event.accepted = true }

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        sourceItem: root.visible && root.blurSource && GraphicsInfo.api !== GraphicsInfo.Software ? root.blurSource : null
    }
    GaussianBlur {
        anchors.fill: parent
        visible: behind.sourceItem !== null
        source: behind
        radius: 32
        samples: 65
        deviation: 14
    }
    Rectangle {
        anchors.fill: parent
        color: AppColors.isDark ? Qt.rgba(0x0F / 255, 0x08 / 255, 0x18 / 255, 0.65)
                                : Qt.rgba(0xF7 / 255, 0xF4 / 255, 0xFA / 255, 0.65)
    }
    // Swallows every press, hover and wheel.
    MouseArea {
        objectName: "inputBlocker"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        objectName: "updateCard"
        anchors.centerIn: parent
        width: Math.min(420, root.width - 32)
        height: column.implicitHeight + 56
        radius: 28
        color: AppColors.surface
        border.color: AppColors.faintBorder

        Column {
            id: column
            x: 28
            y: 28
            width: parent.width - 56
            spacing: 16
            PulsingLogo {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.t("update_required_title")
                textStyle: AppTextStyles.headlineSmall
                font.family: LanguageManager.isAr ? "IBMPlexSansArabic" : "FrauncesRegular"
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.t("update_required_message")
                color: AppColors.softIcon
                font.family: LanguageManager.isAr ? "IBMPlexSansArabic" : "FrauncesRegular"
            }
            NeonButton {
                objectName: "updateNowButton"
                width: parent.width
                text: Tr.t("update_now")
                onTapped: Dialogs.launchUrlHelper(root.downloadUrl)
            }
        }
    }
}
