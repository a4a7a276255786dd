import QtQuick
import QtQuick.Controls
import Brinka.Core
import Brinka.Auth
import Brinka.Profile
import Brinka.Home
import Brinka.Items

// The view side of the router: a page stack that follows AppRouter, the
// forced-update overlay above every page, the toasts and the dialog host,
// and the toast for a change another device made impossible.
FocusScope {
    id: root

    property bool forceUpdateRequired: false
    readonly property alias stackView: stack
    readonly property alias toastHost: toasts
    // Whether the transition about to run is the sign-in pages' slide-up.
    property bool slideUp: false

    // Ctrl+Q (⌘Q): the window closes as by its own close button.
    signal quitRequested()

    function isSignIn(name) {
        return name === "/login" || name === "/register"
    }
    function componentFor(name) {
        switch (name) {
        case "/login": return loginPage
        case "/register": return registerPage
        case "/onboarding": return onboardingPage
        case "/home": return homePage
        case "/profile": return profilePage
        case "/collection_details/:id": return collectionDetailsPage
        }
        return null
    }
    function apply(operation, location, immediate) {
        const route = AppRouter.routeOf(location)
        const page = componentFor(route.name)
        if (!page)
            return
        const how = immediate ? StackView.Immediate : StackView.Transition
        switch (operation) {
        case AppRouter.Push:
            root.slideUp = isSignIn(route.name)
            stack.push(page, { route: route }, how)
            break
        case AppRouter.Replace:
            root.slideUp = isSignIn(route.name)
            if (stack.depth > 0)
                stack.replace(stack.currentItem, page, { route: route }, how)
            else
                stack.push(page, { route: route }, how)
            break
        case AppRouter.Pop:
            root.slideUp = stack.currentItem && isSignIn(stack.currentItem.route.name)
            stack.pop(how)
            break
        default:
            root.slideUp = isSignIn(route.name)
            stack.replace(null, page, { route: route }, how)
        }
    }

    LayoutMirroring.enabled: LanguageManager.isAr
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onBackPressed: (event) => {
        event.accepted = true
        if (!root.forceUpdateRequired && AppRouter.canPop())
            AppRouter.pop()
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    // A link from the browser that is not a web address, on whatever page shows.
    Connections {
        target: LinkCapture
        function onRefused(messageKey) {
            Dialogs.showCustomToast(Tr.t(messageKey), ToastType.Error)
        }
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: !root.forceUpdateRequired

        pushEnter: Transition {
            NumberAnimation { property: "y"; from: root.slideUp ? stack.height : 0; to: 0; duration: root.slideUp ? 300 : 0 }
            NumberAnimation { property: "opacity"; from: root.slideUp ? 1 : 0; to: 1; duration: root.slideUp ? 0 : 200 }
        }
        pushExit: Transition {
            PauseAnimation { duration: root.slideUp ? 300 : 200 }
        }
        replaceEnter: Transition {
            NumberAnimation { property: "y"; from: root.slideUp ? stack.height : 0; to: 0; duration: root.slideUp ? 300 : 0 }
            NumberAnimation { property: "opacity"; from: root.slideUp ? 1 : 0; to: 1; duration: root.slideUp ? 0 : 200 }
        }
        replaceExit: Transition {
            PauseAnimation { duration: root.slideUp ? 300 : 200 }
        }
        popEnter: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 1; duration: 0 }
        }
        popExit: Transition {
            NumberAnimation { property: "y"; from: 0; to: root.slideUp ? stack.height : 0; duration: root.slideUp ? 300 : 0 }
            NumberAnimation { property: "opacity"; from: 1; to: root.slideUp ? 1 : 0; duration: root.slideUp ? 0 : 200 }
        }
    }

    Connections {
        target: AppRouter
        function onNavigated(operation, location) {
            root.apply(operation, location, false)
        }
    }
    // A change of this device that could no longer apply (its row was
    // deleted on another device) is told once, whichever page shows.
    Connections {
        target: Outbox
        function onDropped(message) {
            if (message !== "")
                Dialogs.showCustomToast(message, ToastType.Warning)
        }
        // A change that reached the backend otherwise than it was made (its
        // collection was deleted on another device).
        function onNotice(key, args, count) {
            const list = Array.from(args)
            Dialogs.showCustomToast(count < 0 ? Tr.t(key, list) : Tr.plural(key, count, list),
                                    ToastType.Warning)
        }
    }

    Component.onCompleted: {
        Dialogs.host = root
        const locations = AppRouter.stack
        for (let i = 0; i < locations.length; ++i)
            root.apply(i === 0 ? AppRouter.ReplaceAll : AppRouter.Push, locations[i], true)
    }

    // Both live in the window's overlay, above every dialog and sheet (which
    // are popups there): an outdated build is blocked whatever is open, and
    // a toast is never hidden under a dialog's barrier.
    // The overlay is made only while an update is required.
    ComponentSlot {
        id: forceUpdate
        objectName: "forceUpdateOverlay"
        parent: root.Window.window ? root.Window.window.Overlay.overlay as Item : root
        anchors.fill: parent
        z: 10000
        visible: root.forceUpdateRequired
        active: root.forceUpdateRequired
        fillsWidth: true
        fillsHeight: true
        LayoutMirroring.enabled: LanguageManager.isAr
        LayoutMirroring.childrenInherit: true
        sourceComponent: Component {
            ForceUpdateOverlay {}
        }
    }
    Binding {
        target: forceUpdate.item
        property: "blurSource"
        value: stack
        when: forceUpdate.item !== null
    }

    ToastHost {
        id: toasts
        parent: root.Window.window ? root.Window.window.Overlay.overlay as Item : root
        anchors.fill: parent
        z: 10001
        LayoutMirroring.enabled: LanguageManager.isAr
        LayoutMirroring.childrenInherit: true
    }

    // Everywhere, over dialogs too.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: root.quitRequested()
    }

    Component { id: loginPage; LoginPage {} }
    Component { id: registerPage; RegisterPage {} }
    Component { id: onboardingPage; OnboardingPage {} }
    Component { id: homePage; HomePage {} }
    Component { id: profilePage; ProfilePage {} }
    Component { id: collectionDetailsPage; CollectionDetailsPage {} }
}
