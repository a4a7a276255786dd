import QtQuick
import QtQuick.Controls
import QtTest
import Brinka.Test
import "../helpers"
import Brinka.Core
import Brinka.Items
import Brinka.App

// The sign-in and registration forms: validation on press, the calls they
// make, the loading state, the failure toasts and the links between them.
Item {
    id: root
    width: 1280
    height: 800

    AppShell {
        id: shell
        anchors.fill: parent
    }

    BrinkaTestCase {
        name: "AuthForms"
        when: windowShown

        function page() { return shell.stackView.currentItem }
        function field(name) { return findByName(page(), name) }
        function errorOf(name) {
            const e = findAnyByName(field(name), "fieldError")
            return e.visible ? e.text : ""
        }
        function open(location) {
            TestSupport.setPreference("firstLaunch", false)
            TestSupport.setSignedIn(false)
            AppRouter.start(location)
            tryVerify(() => page() && page().route.name === location)
            waitForPageEntrance(page())
        }

        function test_login_data() {
            return [
                { tag: "empty form", email: "", password: "", emailError: "login_error_empty_email", passwordError: "password_error" },
                { tag: "invalid e-mail", email: "ann@", password: "secret", emailError: "login_error_invalid_email", passwordError: "" },
                { tag: "padded e-mail is sent trimmed", email: "  ann@example.com ", password: " s p ", emailError: "", passwordError: "",
                  call: ["login", "ann@example.com", " s p "] }
            ]
        }
        // A request a test left waiting is refused before the next test.
        function cleanup() {
            TestSupport.answerAuth(false, "")
            // Changes a test left waiting go, so the next form asks nothing.
            if (Outbox.waiting > 0) {
                TestSupport.setPreference("local_owner_email", "")
                Library.setUnreachable(false)
                Library.setItems([])
                tryCompare(Outbox, "waiting", 0)
            }
        }

        // Fills the page's fields with values that pass and presses its button.
        function submitValid(location) {
            if (location === "/register")
                field("fullNameField").text = "Ann Lee"
            field("emailField").text = "ann@example.com"
            field("passwordField").text = "12345678"
            mouseClick(field(location === "/register" ? "registerButton" : "loginButton"))
            tryCompare(TestSupport, "pendingAuth", 1)
        }

        function test_login(data) {
            open("/login")
            verify(TestSupport.authCubit)
            const calls = TestSupport.authCalls.length
            field("emailField").text = data.email
            field("passwordField").text = data.password
            mouseClick(field("loginButton"))
            compare(errorOf("emailField"), data.emailError === "" ? "" : Tr.t(data.emailError))
            compare(errorOf("passwordField"), data.passwordError === "" ? "" : Tr.t(data.passwordError))
            if (data.call) {
                compare(TestSupport.authCalls.length, calls + 1)
                compare(TestSupport.authCalls[calls], data.call)
            } else {
                compare(TestSupport.authCalls.length, calls)
            }
        }

        function test_register_data() {
            return [
                { tag: "empty", name: "", email: "", password: "",
                  errors: ["Please enter your name", "login_error_empty_email", "Please enter your password"] },
                { tag: "7-character password", name: "Ann", email: "ann@example.com", password: "1234567",
                  errors: ["", "", "Password must be at least 8 characters"] },
                { tag: "8-character password", name: "Ann Lee", email: " ann@example.com", password: "12345678",
                  errors: ["", "", ""], call: ["register", "ann@example.com", "12345678", "Ann Lee"] }
            ]
        }
        function test_register(data) {
            open("/register")
            const calls = TestSupport.authCalls.length
            field("fullNameField").text = data.name
            field("emailField").text = data.email
            field("passwordField").text = data.password
            mouseClick(field("registerButton"))
            const shown = [errorOf("fullNameField"), errorOf("emailField"), errorOf("passwordField")]
            compare(shown, data.errors.map(k => k === "" ? "" : Tr.t(k)))
            compare(TestSupport.authCalls.length, calls + (data.call ? 1 : 0))
            if (data.call)
                compare(TestSupport.authCalls[calls], data.call)
        }

        function test_loadingDisablesTheButton() {
            open("/login")
            const calls = TestSupport.authCalls.length
            field("emailField").text = "ann@example.com"
            field("passwordField").text = "secret"
            const button = field("loginButton")
            mouseClick(button)
            compare(TestSupport.authCubit.status, UiStatus.Loading)
            verify(!button.pressable)
            verify(findByName(button, "mainButtonSpinner").visible)
            compare(button.height, 46)
            mouseClick(button)
            compare(TestSupport.authCalls.length, calls + 1)
            TestSupport.answerAuth(false, "Invalid login credentials")
            tryVerify(() => button.pressable)
        }

        function test_failureToasts_data() {
            return [
                { tag: "sign-in", at: "/login", message: "Invalid login credentials", shown: "Invalid login credentials" },
                { tag: "registration", at: "/register", message: "User already registered", shown: "User already registered" },
                { tag: "registration without a message", at: "/register", message: "",
                  shown: "حدث خطأ غير متوقع، يرجى المحاولة مرة أخرى" }
            ]
        }
        function test_failureToasts(data) {
            open(data.at)
            const before = shell.toastHost.count
            submitValid(data.at)
            TestSupport.answerAuth(false, data.message)
            tryCompare(shell.toastHost, "count", before + 1)
            const toast = shell.toastHost.toasts[shell.toastHost.toasts.length - 1]
            compare(toast.message, data.shown)
            compare(toast.type, ToastType.Error)
            // Success shows nothing: the new session moves the app on.
            submitValid(data.at)
            TestSupport.answerAuth(true)
            tryVerify(() => !field("emailField") || !page().loading)
            compare(shell.toastHost.count, before + 1)
        }

        // Changes kept from a session the backend ended belong to one
        // account: another account's sign-in or registration asks first.
        function test_anotherAccountAsksBeforeKeptChangesGo_data() {
            return [
                { tag: "sign-in, another account, cancelled", at: "/login", email: "ann@example.com",
                  press: "cancelButton", call: null },
                { tag: "sign-in, another account, agreed", at: "/login", email: "ann@example.com",
                  press: "actionButton", call: ["login", "ann@example.com", "12345678"] },
                { tag: "sign-in, the same account in other letters", at: "/login", email: " Sam@Example.COM",
                  press: null, call: ["login", "Sam@Example.COM", "12345678"] },
                { tag: "registration, agreed", at: "/register", email: "sam@example.com",
                  press: "actionButton", call: ["register", "sam@example.com", "12345678", "Ann Lee"] }
            ]
        }
        function test_anotherAccountAsksBeforeKeptChangesGo(data) {
            Library.setItems([{ id: "1", title: "One", url: "https://example.com/1" }])
            Library.setUnreachable(true)
            Items.togglePinItem("1")
            tryCompare(Outbox, "waiting", 1)
            TestSupport.setPreference("local_owner_email", "sam@example.com")
            open(data.at)
            const calls = TestSupport.authCalls.length
            if (data.at === "/register")
                field("fullNameField").text = "Ann Lee"
            field("emailField").text = data.email
            field("passwordField").text = "12345678"
            mouseClick(field(data.at === "/register" ? "registerButton" : "loginButton"))
            if (data.press) {
                const overlay = root.Overlay.overlay
                compare(waitForDialogItem(overlay, "dialogMessage").text,
                        "1 change made on this device has not been sent. "
                        + "Sign in as sam@example.com to send this work; another account discards it.")
                compare(TestSupport.authCalls.length, calls)
                mouseClick(findByName(overlay, data.press))
                waitForGone(overlay, "dialogMessage")
            }
            if (data.call) {
                tryCompare(TestSupport, "pendingAuth", 1)
                compare(TestSupport.authCalls[calls], data.call)
            } else {
                wait(50)
                compare(TestSupport.authCalls.length, calls)
            }
        }

        function test_linksKeepTheSharedStateHolderAndTypedText() {
            open("/login")
            const cubit = TestSupport.authCubit
            field("emailField").text = "typed@example.com"
            mouseClick(field("registerLink"))
            compare(AppRouter.stack, ["/login", "/register"])
            tryVerify(() => page().route.name === "/register")
            compare(TestSupport.authCubit, cubit)
            AppRouter.pop()
            tryVerify(() => page().route.name === "/login" && shell.stackView.depth === 1)
            compare(field("emailField").text, "typed@example.com")
        }
    }
}
