import QtQuick
import Brinka.Core

// A translucent button with a globe and the other language's name; a tap
// switches to it.
Rectangle {
    id: root

    property color contentColor: AppColors.strongText

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 36
    radius: height / 2
    color: Qt.rgba(contentColor.r, contentColor.g, contentColor.b, mouse.containsMouse ? 0.14 : 0.08)
    border.color: Qt.rgba(contentColor.r, contentColor.g, contentColor.b, 0.18)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 16
            path: "assets/icons/globe.svg"
            color: root.contentColor
        }
        Text {
            objectName: "languageName"
            anchors.verticalCenter: parent.verticalCenter
            text: LanguageManager.isAr ? "English" : "عربي"
            color: root.contentColor
            font.family: LanguageManager.isAr ? "FrauncesRegular" : "IBMPlexSansArabic"
            font.pixelSize: 14
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: LanguageManager.changeAppLang(LanguageManager.isAr ? "en" : "ar")
    }
}
