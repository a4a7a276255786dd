import QtQuick
import Brinka.Core
import Brinka.Auth

// "/onboarding": shown until one of its two buttons has been used once.
Item {
    id: root

    property var route

    ResponsiveLayoutBuilder {
        anchors.fill: parent
        mobile: Component { OnboardingGetStartMobile {} }
        desktop: Component { OnboardingGetStartDesktop {} }
    }
}
