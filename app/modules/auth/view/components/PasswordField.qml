pragma ComponentBehavior: Bound

import QtQuick
import Brinka.Core

// A password input with an eye button that shows or hides the text.
InputField {
    id: root

    property bool obscured: true

    obscureText: obscured
    suffixIcon: Component {
        Item {
            width: 22
            height: 22
            SvgIcon {
                objectName: "visibilityIcon"
                anchors.centerIn: parent
                size: 18
                path: root.obscured ? "assets/icons/eye-off.svg" : "assets/icons/eye.svg"
                color: AppColors.softIcon
            }
            MouseArea {
                objectName: "visibilityToggle"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.obscured = !root.obscured
            }
        }
    }
}
