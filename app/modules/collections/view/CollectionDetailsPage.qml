import QtQuick
import Brinka.Core
import Brinka.App

// The details location until the collection details page exists.
Item {
    id: root

    property var route: ({ id: -1 })

    CircleButton {
        x: 16
        y: 16
        onTapped: AppRouter.pop()
    }
    AppText {
        anchors.centerIn: parent
        text: Tr.t("collection_details") + " #" + root.route.id
        textStyle: AppTextStyles.title
    }
}
