import QtQuick
import Brinka.Core
import Brinka.Auth

// The wide onboarding: the pitch on one half, the sample cards on the other.
Rectangle {
    id: root

    readonly property string staggerStyle: LanguageManager.isAr ? "fadeSlideRight" : "fadeSlideLeft"

    color: "#1C0D2A"

    Item {
        id: pitch
        anchors.left: parent.left
        width: parent.width / 2
        height: parent.height
        clip: true

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#2A0E38" }
                GradientStop { position: 1; color: "#3F1754" }
            }
        }
        GlowBackground {
            anchors.fill: parent
            diameter: Math.min(parent.width, 520)
            color: "#BF7DE0"
            sway: true
        }

        PageStagger {
            anchors.fill: parent
            itemDelay: 200

            Column {
                id: content
                width: Math.min(parent.width - 96, 520)
                x: (parent.width - width) / 2
                anchors.verticalCenter: parent.verticalCenter
                spacing: 22

                StaggerItem {
                    width: parent.width
                    height: 42
                    animation: root.staggerStyle
                    BrinkaLogo {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        logoHeight: 42 / (LanguageManager.isAr ? 1.5 : 1)
                        color: "#F0E8F7"
                    }
                    LanguageButton {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        contentColor: "white"
                    }
                }
                StaggerItem {
                    width: parent.width
                    height: 30
                    animation: root.staggerStyle
                    Rectangle {
                        anchors.left: parent.left
                        height: 30
                        width: badge.implicitWidth + 24
                        radius: 15
                        color: Qt.rgba(1, 1, 1, 0.1)
                        border.color: Qt.rgba(1, 1, 1, 0.2)
                        AppText {
                            id: badge
                            anchors.centerIn: parent
                            text: Tr.t("onboarding_badge")
                            color: "#E6B870"
                            textStyle: AppTextStyles.labelStrong
                            wrapMode: Text.NoWrap
                            lineHeight: 1
                        }
                    }
                }
                StaggerItem {
                    width: parent.width
                    height: title.implicitHeight
                    animation: root.staggerStyle
                    OnboardingTitle {
                        id: title
                        width: parent.width
                        font.family: LanguageManager.isAr ? "IBMPlexSansArabic" : "CormorantGaramond"
                        font.pixelSize: LanguageManager.isAr ? 46 : 58
                        font.weight: Font.DemiBold
                        lineHeight: 1.08
                    }
                }
                StaggerItem {
                    width: parent.width
                    height: subtitle.implicitHeight
                    animation: root.staggerStyle
                    AppText {
                        id: subtitle
                        width: parent.width
                        text: Tr.t("onboarding_subtitle")
                        color: Qt.rgba(1, 1, 1, 0.78)
                        textStyle: AppTextStyles.subtitle
                        font.weight: Font.Normal
                    }
                }
                StaggerItem {
                    width: parent.width
                    height: 50
                    animation: root.staggerStyle
                    Row {
                        width: parent.width
                        spacing: 12
                        GetStartedButton { width: (parent.width - 12) / 2 }
                        HavAccButton { width: (parent.width - 12) / 2 }
                    }
                }
                StaggerItem {
                    width: parent.width
                    height: facts.implicitHeight
                    animation: root.staggerStyle
                    Row {
                        id: facts
                        spacing: 10
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: "#22C55E"
                        }
                        Repeater {
                            model: ["onboarding_free_forever", "·", "onboarding_available_platforms", "·", "onboarding_languages"]
                            AppText {
                                required property string modelData
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData === "·" ? "·" : Tr.t(modelData)
                                color: Qt.rgba(1, 1, 1, 0.7)
                                textStyle: AppTextStyles.label
                                wrapMode: Text.NoWrap
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: showcase
        anchors.right: parent.right
        width: parent.width / 2
        height: parent.height
        clip: true

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Vertical
                GradientStop { position: 0; color: "#5A2478" }
                GradientStop { position: 1; color: "#2A0E38" }
            }
        }
        Text {
            x: 40
            y: 36
            width: parent.width - 80
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            color: "white"
            font.family: LanguageManager.isAr ? "IBMPlexSansArabic" : "CormorantGaramond"
            font.pixelSize: 30
            font.weight: Font.DemiBold
            text: Tr.t("inspired?") + " <font color=\"#E6B870\"><i>" + Tr.t("capture_now") + "</i></font>"
        }
        OverlapedCards {
            objectName: "overlappedCards"
            anchors.fill: parent
            anchors.topMargin: 40
        }
        Rectangle {
            x: parent.width - width - 36
            y: 110
            rotation: 4
            z: 200
            width: pillText.implicitWidth + 28
            height: 34
            radius: 17
            color: "#FCB045"
            Text {
                id: pillText
                anchors.centerIn: parent
                text: Tr.plural("things_saved", 124)
                color: "#2A0E38"
                font.family: LanguageManager.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
        OptionsList {
            x: 28
            y: parent.height - height - 36
            rotation: -4
            z: 200
        }
        QuickAddFloatButton {
            x: parent.width - width - 28
            y: parent.height - height - 48
            rotation: 3
            z: 200
        }
    }
}
