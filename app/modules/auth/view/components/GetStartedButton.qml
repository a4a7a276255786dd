import QtQuick
import Brinka.Core

// Leaves onboarding for good and opens the registration page.
MainButton {
    objectName: "getStartedButton"
    height: 50
    backgroundColor: "white"
    borderRadius: 12
    child: Component {
        Row {
            spacing: 8
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 18
                path: "assets/icons/stars.svg"
                color: "#3F1754"
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("onboarding_get_started")
                color: "#3F1754"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                wrapMode: Text.NoWrap
                lineHeight: 1
            }
        }
    }
    onClicked: AppRouter.completeOnboarding("/register")
}
