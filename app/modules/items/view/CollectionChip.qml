import QtQuick
import Brinka.Core

// The collection of an item on its grid card's image: its name, white on a
// dark pill, cut with an ellipsis when the card is narrow.
Rectangle {
    id: root

    property string name

    objectName: "collectionChip"
    implicitWidth: chipText.implicitWidth + 16
    implicitHeight: 22
    radius: 11
    color: Qt.rgba(0, 0, 0, 0.45)

    AppText {
        id: chipText
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 12)
        text: root.name
        textStyle: AppTextStyles.label
        color: "white"
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
}
