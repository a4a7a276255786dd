import QtQuick
import Brinka.Core

// Leaves onboarding for good and opens the sign-in page.
MainButton {
    objectName: "haveAccountButton"
    height: 50
    borderRadius: 12
    backgroundColor: Qt.rgba(1, 1, 1, 0.12)
    borderColor: Qt.rgba(1, 1, 1, 0.3)
    borderWidth: 1
    textColor: "white"
    actionText: Tr.t("onboarding_already_account")
    onClicked: AppRouter.completeOnboarding("/login")
}
