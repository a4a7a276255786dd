import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.App

// The root window: theme, language and the app shell.
ApplicationWindow {
    id: window

    width: 1280
    height: 800
    visible: true
    title: "Brinka"
    color: AppColors.background
    font.family: LanguageManager.fontFamily

    AppShell {
        anchors.fill: parent
        forceUpdateRequired: Configs ? Configs.forceUpdateRequired : false
        onQuitRequested: window.close()
    }
}
