pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Profile

// The settings tab: the library in and out, language, theme, motion, and
// the help and legal links.
Column {
    id: root

    spacing: 16

    LibraryTransferCard {
        objectName: "libraryTransferCard"
        width: parent.width
    }

    ProfileCard {
        width: parent.width
        title: Tr.t("language")
        subtitle: Tr.t("language_sub")
        Row {
            id: languages
            width: parent.width
            spacing: 12
            Repeater {
                model: [{ code: "en", flag: "🇺🇸", key: "english" }, { code: "ar", flag: "🇸🇦", key: "arabic" }]
                SettingsTile {
                    required property var modelData
                    objectName: "languageTile_" + modelData.code
                    width: (languages.width - languages.spacing) / 2
                    glyph: modelData.flag
                    label: Tr.t(modelData.key)
                    selected: LanguageManager.lang === modelData.code
                    onTapped: LanguageManager.changeAppLang(modelData.code)
                }
            }
        }
    }

    ProfileCard {
        width: parent.width
        title: Tr.t("theme")
        subtitle: Tr.t("theme_sub")
        Row {
            id: themes
            width: parent.width
            spacing: 12
            Repeater {
                model: [{ mode: ThemeMode.System, icon: "assets/icons/brightness-auto.svg", key: "system" },
                        { mode: ThemeMode.Light, icon: "assets/icons/sun.svg", key: "light" },
                        { mode: ThemeMode.Dark, icon: "assets/icons/moon.svg", key: "dark" }]
                SettingsTile {
                    required property var modelData
                    objectName: "themeTile_" + modelData.key
                    width: (themes.width - 2 * themes.spacing) / 3
                    iconPath: modelData.icon
                    label: Tr.t(modelData.key)
                    selected: ThemeCubit.themeModeIndex === modelData.mode
                    onTapped: ThemeCubit.updateTheme(modelData.mode)
                }
            }
        }
    }

    ProfileCard {
        width: parent.width
        title: Tr.t("reduce_motion")
        subtitle: Tr.t("reduce_motion_subtitle")
        Switch {
            objectName: "reduceMotionSwitch"
            checked: Motion.reduceMotion
            Accessible.name: Tr.t("reduce_motion")
            onToggled: Motion.reduceMotion = checked
        }
    }

    ProfileCard {
        width: parent.width
        title: Tr.t("help_and_legal")
        subtitle: Tr.t("help_and_legal_sub")
        SettingsLinkRow {
            objectName: "privacyLink"
            width: parent.width
            iconPath: "assets/icons/privacy.svg"
            label: Tr.t("privacy_policy")
            onTapped: Dialogs.launchUrlHelper(UiKit.privacyUrl)
        }
        Rectangle {
            width: parent.width
            height: 1
            color: AppColors.faintBorder
        }
        SettingsLinkRow {
            objectName: "supportLink"
            width: parent.width
            iconPath: "assets/icons/support-agent.svg"
            label: Tr.t("support")
            onTapped: Dialogs.launchUrlHelper(UiKit.supportChatUrl)
        }
    }
}
