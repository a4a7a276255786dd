import QtQuick
import Brinka.Core
import Brinka.App

// "/profile" until the profile and settings screens exist: a header with a
// back button and the title, the user's name and e-mail.
Item {
    id: root

    property var route

    HomeStandIn { id: profile }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 24
        Row {
            spacing: 12
            CircleButton {
                anchors.verticalCenter: parent.verticalCenter
                onTapped: AppRouter.pop()
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("profile_settings")
                textStyle: AppTextStyles.title
                wrapMode: Text.NoWrap
            }
        }
        AppText {
            text: profile.fullName
            textStyle: AppTextStyles.subtitle
        }
        AppText {
            text: profile.email
            color: AppColors.softIcon
        }
    }
}
