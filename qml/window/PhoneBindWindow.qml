import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../account"
import "../account/Account.js" as Account

// Binds a new phone number to the signed-in account: a code to the number
// bound now (when there is one) shows it is the owner, a code to the new
// number shows that number is theirs.
KitWindow {
    id: window
    objectName: "phoneBindWindow"

    readonly property bool signedIn: UserHelper.isLogin
    readonly property string oldPhone: signedIn && UserHelper.user.phone ? String(UserHelper.user.phone) : ""
    readonly property string oldZone: signedIn && UserHelper.user.zone ? String(UserHelper.user.zone) : "86"
    property bool busy: false
    property bool done: false
    // Which code button asked last: "old" or "new".
    property string askedFor: ""
    // Where the keyboard was when the code was asked for: the code field
    // takes it once the code is sent only if the person has not gone on to
    // type elsewhere meanwhile.
    property Item codeAskedFrom: null

    width: 440
    height: 560
    minimumWidth: 380
    minimumHeight: 480
    title: qsTr("Bind phone number")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true
    baseColor: KitTheme.inputColor

    function askCode(which) {
        const zone = which === "old" ? oldZone : newZoneBox.zone
        const phone = which === "old" ? oldPhone : newPhoneField.text
        const problem = Account.phoneProblem(zone, phone)
        if (problem !== "") {
            message.show(problem)
            return
        }
        if (which === "new" && phone === oldPhone && zone === oldZone) {
            message.show(qsTr("This number is already bound to your account."))
            return
        }
        message.clear()
        askedFor = which
        codeAskedFrom = activeFocusItem
        codeButtonOf(which).busy = true
        controller.smsCode(zone, phone, smsCall)
    }

    function codeButtonOf(which) { return which === "old" ? oldCodeButton : newCodeButton }

    function bind() {
        if (busy)
            return
        let problem = oldPhone !== "" ? Account.codeProblem(oldCodeField.text) : ""
        if (problem === "")
            problem = Account.phoneProblem(newZoneBox.zone, newPhoneField.text)
        if (problem === "")
            problem = Account.codeProblem(newCodeField.text)
        if (problem !== "") {
            message.show(problem)
            return
        }
        message.clear()
        busy = true
        controller.bindPhone(newPhoneField.text, newZoneBox.zone, newCodeField.text, oldPhone,
                             oldPhone !== "" ? oldCodeField.text : "", bindCall)
    }

    // The person has gone on to type in another field since asking for a code.
    function typingElsewhere() {
        const at = activeFocusItem
        return at !== codeAskedFrom && [oldCodeField, newPhoneField, newCodeField].indexOf(at) >= 0
    }

    // The keyboard starts at the first field to fill.
    function focusFirstField() {
        const first = oldPhone !== "" ? oldCodeField : newPhoneField
        if (signedIn)
            first.forceActiveFocus()
    }
    onInitArgument: focusFirstField()

    LoginController { id: controller }

    NetworkCallable {
        id: smsCall
        onSuccess: (result) => {
            const reply = Account.envelope(result)
            if (reply.ok) {
                window.codeButtonOf(window.askedFor).sent()
                message.show(qsTr("A verification code was sent."), "info")
                const next = window.askedFor === "old" ? oldCodeField : newCodeField
                if (!window.typingElsewhere())
                    next.forceActiveFocus()
            } else if (reply.status === 77) {
                message.show(qsTr("Complete the security check, then ask for the code again."), "info")
                AccountWindows.openCaptcha()
            } else {
                message.show(Account.failure(reply, qsTr("The code could not be sent. Try again.")))
            }
        }
        onError: (status, errorString, result) => message.show(Account.transportError(status))
        onFinish: window.codeButtonOf(window.askedFor).busy = false
    }

    NetworkCallable {
        id: bindCall
        onSuccess: (result) => {
            const reply = Account.envelope(result)
            if (!reply.ok) {
                message.show(Account.failure(reply, qsTr("The number could not be bound.")))
                return
            }
            UserHelper.updateBoundPhone(newPhoneField.text, newZoneBox.zone)
            window.done = true
            message.show(qsTr("Your account is now bound to the new number."), "success")
        }
        onError: (status, errorString, result) => message.show(Account.transportError(status))
        onFinish: window.busy = false
    }

    Rectangle {
        anchors.fill: parent
        color: KitTheme.surfaceColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 8
        spacing: KitTheme.unit * 3

        KitText {
            Layout.fillWidth: true
            font.pixelSize: KitTheme.headlinePixelSize
            font.bold: true
            text: qsTr("Bind phone number")
        }

        // Signed out there is no account to bind to.
        KitText {
            objectName: "phoneBindSignedOut"
            Layout.fillWidth: true
            visible: !window.signedIn
            color: KitTheme.secondaryTextColor
            text: qsTr("Sign in first to bind a phone number to your account.")
        }
        KitButton {
            objectName: "phoneBindSignInButton"
            visible: !window.signedIn
            highlighted: true
            text: qsTr("Sign in")
            onClicked: AccountWindows.openLogin()
        }

        KitText {
            objectName: "currentPhone"
            Layout.fillWidth: true
            visible: window.signedIn
            color: KitTheme.secondaryTextColor
            text: window.oldPhone !== ""
                  ? qsTr("Bound now: +%1 %2").arg(window.oldZone).arg(Account.maskedPhone(window.oldPhone))
                  : qsTr("No phone number is bound to your account yet.")
        }
        RowLayout {
            Layout.fillWidth: true
            visible: window.signedIn && window.oldPhone !== ""
            spacing: KitTheme.unit * 2
            AccountField {
                id: oldCodeField
                objectName: "oldCodeField"
                Layout.fillWidth: true
                placeholderText: qsTr("Code sent to the bound number")
                maximumLength: 8
                validator: RegularExpressionValidator { regularExpression: /\d*/ }
                onAccepted: newPhoneField.forceActiveFocus()
            }
            CodeButton {
                id: oldCodeButton
                objectName: "oldCodeButton"
                Layout.preferredWidth: KitTheme.unit * 36
                onClicked: window.askCode("old")
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: window.signedIn
            spacing: KitTheme.unit * 2
            ZoneBox {
                id: newZoneBox
                objectName: "newZoneBox"
            }
            AccountField {
                id: newPhoneField
                objectName: "newPhoneField"
                Layout.fillWidth: true
                placeholderText: qsTr("New phone number")
                maximumLength: 15
                validator: RegularExpressionValidator { regularExpression: /\d*/ }
                onAccepted: {
                    if (!newCodeButton.sentOnce && newCodeButton.enabled)
                        window.askCode("new")
                    else
                        newCodeField.forceActiveFocus()
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: window.signedIn
            spacing: KitTheme.unit * 2
            AccountField {
                id: newCodeField
                objectName: "newCodeField"
                Layout.fillWidth: true
                placeholderText: qsTr("Code sent to the new number")
                maximumLength: 8
                validator: RegularExpressionValidator { regularExpression: /\d*/ }
                onAccepted: window.bind()
            }
            CodeButton {
                id: newCodeButton
                objectName: "newCodeButton"
                Layout.preferredWidth: KitTheme.unit * 36
                onClicked: window.askCode("new")
            }
        }

        FormMessage {
            id: message
            objectName: "phoneBindMessage"
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            visible: window.signedIn
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: "phoneBindCloseButton"
                text: window.done ? qsTr("Done") : qsTr("Cancel")
                onClicked: window.close()
            }
            KitButton {
                objectName: "bindButton"
                highlighted: true
                visible: !window.done
                enabled: !window.busy
                text: window.busy ? qsTr("Please wait…") : qsTr("Bind")
                onClicked: window.bind()
            }
        }
        Item { Layout.fillHeight: true }
    }
}
