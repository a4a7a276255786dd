pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core
import Brinka.Auth

// The narrow onboarding: language switch, logo, the pitch, and the two
// buttons pinned at the bottom.
Rectangle {
    id: root

    readonly property string staggerStyle: LanguageManager.isAr ? "fadeSlideRight" : "fadeSlideLeft"

    gradient: Gradient {
        GradientStop { position: 0; color: "#2A0E38" }
        GradientStop { position: 1; color: "#3F1754" }
    }

    GlowBackground {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.12
        width: parent.width
        height: 420
        diameter: Math.min(parent.width * 1.1, 460)
        color: "#BF7DE0"
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: buttons.height + 32
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        PageStagger {
            itemDelay: 200
            width: parent.width
            height: content.implicitHeight + 48

            Column {
                id: content
                x: 24
                y: 16
                width: parent.width - 48
                spacing: 18

                StaggerItem {
                    width: parent.width
                    height: 36
                    animation: root.staggerStyle
                    LanguageButton {
                        anchors.right: parent.right
                        contentColor: "white"
                    }
                }
                StaggerItem {
                    width: parent.width
                    height: mobileLogo.height
                    animation: root.staggerStyle
                    BrinkaLogo {
                        id: mobileLogo
                        anchors.left: parent.left
                        logoHeight: 56
                        color: "#F0E8F7"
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
                        font.family: LanguageManager.isAr ? "Palestine" : "CormorantGaramond"
                        font.pixelSize: LanguageManager.isAr ? 38 : 44
                        font.weight: Font.DemiBold
                        lineHeight: 1.1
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
                Repeater {
                    model: ["unlimited_collections_items", "onboarding_available_platforms"]
                    StaggerItem {
                        id: point
                        required property string modelData
                        objectName: "onboardingPoint"
                        width: parent.width
                        height: 24
                        animation: root.staggerStyle
                        Row {
                            spacing: 8
                            SvgIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 16
                                path: "assets/icons/check-circle.svg"
                                color: "#95C1A9"
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.t(point.modelData)
                                color: Qt.rgba(1, 1, 1, 0.85)
                                wrapMode: Text.NoWrap
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        x: 24
        width: parent.width - 48
        spacing: 12
        GetStartedButton { width: parent.width }
        HavAccButton { width: parent.width }
    }
}
