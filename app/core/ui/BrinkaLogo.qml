import QtQuick
import Brinka.Core

// The product's word mark in the current language, tinted.
Item {
    id: root

    property real logoHeight: 40
    property color color: AppColors.onHighlight
    readonly property bool arabic: LanguageManager.isAr
    readonly property real drawnHeight: arabic ? logoHeight * 1.5 : logoHeight
    // The marks' own proportions (width / height).
    readonly property real aspect: arabic ? 3.0 : 3.3

    implicitHeight: drawnHeight
    implicitWidth: drawnHeight * aspect

    SvgIcon {
        anchors.centerIn: parent
        width: root.drawnHeight * root.aspect
        height: root.drawnHeight
        path: root.arabic ? "assets/icons/ar_logo.svg" : "assets/icons/en_logo.svg"
        color: root.color
    }
}
