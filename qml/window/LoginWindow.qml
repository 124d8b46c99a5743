import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../account"
import "../account/Account.js" as Account

// Signing in with a code sent to the phone or with a password, creating an
// account and choosing a new password. Whatever goes wrong is said in the
// window, and what was typed stays.
KitWindow {
    id: window
    objectName: "loginWindow"

    // "code", "password", "register" or "reset".
    property string mode: "code"
    property bool busy: false
    // The account of a sign-in whose deletion is pending, waiting for the
    // person's answer.
    property var pendingUser: null
    // The code was asked for and the server wants the security check first.
    property bool captchaPending: false
    // Where the keyboard was when the code was asked for: the code field
    // takes it once the code is sent only if the person has not gone on to
    // type elsewhere meanwhile.
    property Item codeAskedFrom: null

    readonly property bool needsCode: mode !== "password"
    readonly property bool needsPassword: mode !== "code"

    width: 420
    height: 600
    minimumWidth: 360
    minimumHeight: 520
    title: qsTr("Sign in")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true
    baseColor: KitTheme.inputColor

    onInitArgument: (argument) => {
        if (argument && argument.reason === "expired")
            message.show(qsTr("Your session has expired. Sign in again to go on."), "info")
    }

    function switchMode(next) {
        if (busy)
            return
        mode = next
        pendingUser = null
        message.clear()
        phoneField.forceActiveFocus()
    }

    // The person has gone on to type in another field since asking for the code.
    function typingElsewhere() {
        const at = activeFocusItem
        return at !== codeAskedFrom && [nickField, phoneField, codeField, passwordField].indexOf(at) >= 0
    }

    function problemOfForm() {
        const phoneProblem = Account.phoneProblem(zoneBox.zone, phoneField.text)
        if (phoneProblem !== "")
            return { text: phoneProblem, field: phoneField }
        if (mode === "register" && nickField.text.trim().length === 0)
            return { text: qsTr("Choose a nickname."), field: nickField }
        if (needsCode) {
            const codeProblem = Account.codeProblem(codeField.text)
            if (codeProblem !== "")
                return { text: codeProblem, field: codeField }
        }
        if (needsPassword) {
            const passwordProblem = Account.passwordProblem(passwordField.text, mode !== "password")
            if (passwordProblem !== "")
                return { text: passwordProblem, field: passwordField }
        }
        return null
    }

    // from: where the keyboard was when the person asked; the keyboard's
    // place now when not given.
    function askCode(from) {
        const problem = Account.phoneProblem(zoneBox.zone, phoneField.text)
        if (problem !== "") {
            message.show(problem)
            phoneField.forceActiveFocus()
            return
        }
        message.clear()
        codeAskedFrom = from !== undefined ? from : activeFocusItem
        codeButton.busy = true
        controller.smsCode(zoneBox.zone, phoneField.text, smsCall)
    }

    function submit() {
        if (busy)
            return
        const problem = problemOfForm()
        if (problem !== null) {
            message.show(problem.text)
            problem.field.forceActiveFocus()
            return
        }
        message.clear()
        busy = true
        const zone = zoneBox.zone
        const phone = phoneField.text
        if (mode === "code")
            controller.checkCodeAndLogin(zone, phone, codeField.text, -1, loginCall)
        else if (mode === "password")
            controller.phoneLogin(phone, passwordField.text, -1, loginCall)
        else if (mode === "register")
            controller.regist(nickField.text.trim(), phone, zone, passwordField.text, codeField.text, accountCall)
        else
            controller.resetPassword(signedInId(), phone, codeField.text, passwordField.text, zone, accountCall)
    }

    function signedInId() {
        const user = UserHelper.user
        return user && user.id !== undefined ? Number(user.id) : 0
    }

    function signIn(user) {
        UserHelper.login(JSON.stringify(user))
        AccountWindows.signedIn()
        window.close()
    }

    function onLoginAnswer(result) {
        const reply = Account.envelope(result)
        if (!reply.ok) {
            message.show(Account.failure(reply, qsTr("Signing in did not work. Try again.")))
            return
        }
        const user = Account.userOf(reply)
        if (user === null) {
            message.show(qsTr("The server's answer had no account in it. Try again later."))
            return
        }
        takeUser(user)
    }

    // An account being deleted waits for the person's answer first.
    function takeUser(user) {
        if (user.unregistTime !== undefined && user.unregistTime !== null) {
            pendingUser = user
            return
        }
        signIn(user)
    }

    function onAccountAnswer(result) {
        const reply = Account.envelope(result)
        if (!reply.ok) {
            message.show(Account.failure(reply, mode === "register" ? qsTr("The account could not be created.")
                                                                     : qsTr("The password could not be changed.")))
            return
        }
        const done = mode === "register" ? qsTr("Your account is ready. Sign in with your password.")
                                         : qsTr("Your password was changed. Sign in with the new one.")
        mode = "password"
        codeField.text = ""
        message.show(done, "success")
    }

    LoginController { id: controller }

    NetworkCallable {
        id: smsCall
        onSuccess: (result) => {
            const reply = Account.envelope(result)
            if (reply.ok) {
                codeButton.sent()
                message.show(qsTr("A verification code was sent to your phone."), "info")
                if (!window.typingElsewhere())
                    codeField.forceActiveFocus()
            } else if (reply.status === 77) {
                window.captchaPending = true
                message.show(qsTr("Complete the security check to get your code."), "info")
                AccountWindows.openCaptcha()
            } else {
                message.show(Account.failure(reply, qsTr("The code could not be sent. Try again.")))
            }
        }
        onError: (status, errorString, result) => message.show(Account.transportError(status))
        onFinish: codeButton.busy = false
    }

    NetworkCallable {
        id: loginCall
        onSuccess: (result) => window.onLoginAnswer(result)
        onError: (status, errorString, result) => message.show(Account.transportError(status))
        onFinish: window.busy = false
    }

    NetworkCallable {
        id: accountCall
        onSuccess: (result) => window.onAccountAnswer(result)
        onError: (status, errorString, result) => message.show(Account.transportError(status))
        onFinish: window.busy = false
    }

    NetworkCallable {
        id: cancelDeletionCall
        onSuccess: (result) => {
            const reply = Account.envelope(result)
            if (reply.ok && window.pendingUser !== null)
                window.signIn(window.pendingUser)
            else
                message.show(Account.failure(reply, qsTr("The deletion could not be cancelled.")))
        }
        onError: (status, errorString, result) => message.show(Account.transportError(status))
        onFinish: window.busy = false
    }

    Connections {
        target: AccountWindows
        function onWeChatAnswered(user) {
            message.clear()
            window.takeUser(user)
        }
        function onCaptchaPassed() {
            if (!window.captchaPending)
                return
            window.captchaPending = false
            // Asked again for the person, from where they first asked.
            window.askCode(window.codeAskedFrom)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: KitTheme.surfaceColor
    }

    ColumnLayout {
        id: form
        objectName: "loginForm"
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 8
        spacing: KitTheme.unit * 3
        visible: window.pendingUser === null

        KitText {
            objectName: "loginHeadline"
            Layout.fillWidth: true
            font.pixelSize: KitTheme.headlinePixelSize
            font.bold: true
            text: window.mode === "register" ? qsTr("Create an account")
                : window.mode === "reset" ? qsTr("Choose a new password") : qsTr("Sign in to Orvina")
        }

        RowLayout {
            Layout.fillWidth: true
            visible: window.mode === "code" || window.mode === "password"
            spacing: KitTheme.unit * 2
            KitButton {
                objectName: "codeModeButton"
                Layout.fillWidth: true
                text: qsTr("Phone code")
                highlighted: window.mode === "code"
                onClicked: window.switchMode("code")
            }
            KitButton {
                objectName: "passwordModeButton"
                Layout.fillWidth: true
                text: qsTr("Password")
                highlighted: window.mode === "password"
                onClicked: window.switchMode("password")
            }
        }

        AccountField {
            id: nickField
            objectName: "nickField"
            Layout.fillWidth: true
            visible: window.mode === "register"
            placeholderText: qsTr("Nickname")
            maximumLength: 32
            onAccepted: phoneField.forceActiveFocus()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            ZoneBox {
                id: zoneBox
                objectName: "zoneBox"
            }
            AccountField {
                id: phoneField
                objectName: "phoneField"
                Layout.fillWidth: true
                focus: true
                placeholderText: qsTr("Phone number")
                maximumLength: 15
                validator: RegularExpressionValidator { regularExpression: /\d*/ }
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                onAccepted: {
                    if (window.mode === "password")
                        passwordField.forceActiveFocus()
                    else if (!codeButton.sentOnce && codeButton.enabled)
                        window.askCode()
                    else
                        codeField.forceActiveFocus()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: window.needsCode
            spacing: KitTheme.unit * 2
            AccountField {
                id: codeField
                objectName: "codeField"
                Layout.fillWidth: true
                placeholderText: qsTr("Verification code")
                maximumLength: 8
                validator: RegularExpressionValidator { regularExpression: /\d*/ }
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                onAccepted: window.mode === "code" ? window.submit() : passwordField.forceActiveFocus()
            }
            CodeButton {
                id: codeButton
                objectName: "getCodeButton"
                Layout.preferredWidth: KitTheme.unit * 36
                onClicked: window.askCode()
            }
        }

        AccountField {
            id: passwordField
            objectName: "passwordField"
            Layout.fillWidth: true
            visible: window.needsPassword
            echoMode: TextInput.Password
            placeholderText: window.mode === "password" ? qsTr("Password") : qsTr("New password (6 characters or more)")
            maximumLength: 64
            onAccepted: window.submit()
        }

        FormMessage {
            id: message
            objectName: "loginMessage"
            Layout.fillWidth: true
        }

        KitButton {
            objectName: "submitButton"
            Layout.fillWidth: true
            Layout.topMargin: KitTheme.unit * 2
            implicitHeight: KitTheme.unit * 10
            highlighted: true
            enabled: !window.busy
            text: window.busy ? qsTr("Please wait…")
                : window.mode === "register" ? qsTr("Create account")
                : window.mode === "reset" ? qsTr("Change password") : qsTr("Sign in")
            onClicked: window.submit()
        }

        KitButton {
            objectName: "weChatButton"
            Layout.fillWidth: true
            visible: window.mode === "code" || window.mode === "password"
            enabled: !window.busy
            text: qsTr("Sign in with WeChat")
            onClicked: {
                message.clear()
                AccountWindows.openWeChat()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            KitButton {
                objectName: "registerLink"
                visible: window.mode === "code" || window.mode === "password"
                flat: true
                text: qsTr("Create an account")
                onClicked: window.switchMode("register")
            }
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: "resetLink"
                visible: window.mode === "password"
                flat: true
                text: qsTr("Forgot password?")
                onClicked: window.switchMode("reset")
            }
            KitButton {
                objectName: "backToSignInLink"
                visible: window.mode === "register" || window.mode === "reset"
                flat: true
                text: qsTr("Back to sign in")
                onClicked: window.switchMode("password")
            }
        }

        Item { Layout.fillHeight: true }
    }

    // The account is about to be deleted: going on cancels that first.
    ColumnLayout {
        objectName: "deletionPanel"
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 8
        spacing: KitTheme.unit * 4
        visible: window.pendingUser !== null

        KitText {
            Layout.fillWidth: true
            font.pixelSize: KitTheme.titlePixelSize
            font.bold: true
            text: qsTr("This account is being deleted")
        }
        KitText {
            Layout.fillWidth: true
            color: KitTheme.secondaryTextColor
            text: qsTr("You asked to delete this account. Signing in now cancels the deletion and keeps the account.")
        }
        FormMessage {
            objectName: "deletionMessage"
            Layout.fillWidth: true
            text: message.text
            kind: message.kind
        }
        KitButton {
            objectName: "cancelDeletionButton"
            Layout.fillWidth: true
            highlighted: true
            enabled: !window.busy
            text: qsTr("Keep my account and sign in")
            onClicked: {
                window.busy = true
                message.clear()
                controller.cancelUnregister(Number(window.pendingUser.id), cancelDeletionCall)
            }
        }
        KitButton {
            objectName: "keepDeletionButton"
            Layout.fillWidth: true
            enabled: !window.busy
            text: qsTr("Do not sign in")
            onClicked: window.pendingUser = null
        }
        Item { Layout.fillHeight: true }
    }
}
