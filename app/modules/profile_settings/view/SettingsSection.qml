pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Items
import Brinka.Profile

// The settings tab: the library in and out, language, theme, motion, the
// readable copies kept, and the help and legal links.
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

    // Which readable copies the mirror keeps for reading offline.
    ProfileCard {
        width: parent.width
        title: Tr.t("copies_kept")
        subtitle: Tr.t("copies_kept_sub")
        Row {
            id: copies
            width: parent.width
            spacing: 12
            Repeater {
                model: [{ kept: 0, glyph: "📚", key: "copies_kept_all" },
                        { kept: 1, glyph: "📌", key: "copies_kept_newest" },
                        { kept: 2, glyph: "🚫", key: "copies_kept_none" }]
                SettingsTile {
                    required property var modelData
                    objectName: "copiesKeptTile_" + modelData.kept
                    width: (copies.width - 2 * copies.spacing) / 3
                    glyph: modelData.glyph
                    label: Tr.t(modelData.key)
                    selected: CopiesSetting.kept === modelData.kept
                    onTapped: CopiesSetting.kept = modelData.kept
                }
            }
        }
    }

    // Links from the browser: the extension or the bookmarklet opens
    // brinka://add, which fills quick add in or saves at once.
    ProfileCard {
        width: parent.width
        title: Tr.t("from_the_browser")
        subtitle: Tr.t("from_the_browser_sub")
        Row {
            width: parent.width
            spacing: 12
            Switch {
                id: straightAway
                objectName: "saveStraightAwaySwitch"
                checked: LinkCapture.saveStraightAway
                Accessible.name: Tr.t("save_straight_away")
                onToggled: LinkCapture.saveStraightAway = checked
            }
            AppText {
                width: parent.width - straightAway.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("save_straight_away")
                color: AppColors.strongText
                wrapMode: Text.Wrap
            }
        }
        AppText {
            width: parent.width
            text: Tr.t("bookmarklet_hint")
            color: AppColors.muted
            wrapMode: Text.Wrap
        }
        Flow {
            width: parent.width
            spacing: 12
            // Dragged to the browser's bookmarks bar, it becomes a bookmark
            // that saves the page it is clicked on.
            Rectangle {
                id: bookmarklet
                objectName: "bookmarkletLink"
                width: bookmarkletLabel.implicitWidth + 28
                height: 36
                radius: 18
                color: AppColors.isDark ? "#2b2930" : "#f3edf7"
                border.color: AppColors.accentText
                Drag.active: dragHandler.active
                Drag.dragType: Drag.Automatic
                Drag.supportedActions: Qt.CopyAction
                Drag.mimeData: ({ "text/uri-list": LinkCapture.bookmarklet(),
                                  "text/x-moz-url": LinkCapture.bookmarklet() + "\n" + Tr.t("save_to_brinka"),
                                  "text/plain": LinkCapture.bookmarklet() })
                AppText {
                    id: bookmarkletLabel
                    anchors.centerIn: parent
                    text: Tr.t("save_to_brinka")
                    color: AppColors.accentText
                }
                DragHandler {
                    id: dragHandler
                    target: null
                }
            }
            OutlinedActionButton {
                objectName: "copyBookmarkletButton"
                actionText: Tr.t("copy_bookmarklet")
                onClicked: {
                    UiKit.copyToClipboard(LinkCapture.bookmarklet())
                    Dialogs.showCustomToast(Tr.t("bookmarklet_copied"), ToastType.Success)
                }
            }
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
