import QtQuick
import Brinka.Core

// Where the keyboard is: a ring of the primary colour around the focused
// card or row.
Rectangle {
    objectName: "focusRing"
    radius: 14
    color: "transparent"
    border.color: AppColors.primary
    border.width: 2
}
