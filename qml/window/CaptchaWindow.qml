import QtQuick
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../account"
import "../account/Account.js" as Account

// The security check the server asks for before it sends a code. The check
// itself is a page of the web site shown in the web view; when the person
// has passed it the page goes on to an address carrying the check's ticket
// ("rid"), which is handed to the server.
KitWindow {
    id: window
    objectName: "captchaWindow"

    readonly property string pageUrl: typeof AppInfo !== "undefined" && AppInfo !== null
                                      ? AppInfo.h5Url + "/captcha" : ""
    property var view: null
    property bool submitting: false

    width: 400
    height: 520
    minimumWidth: 360
    minimumHeight: 440
    title: qsTr("Security check")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    // The ticket of an address of the check's own site, else empty: another
    // site cannot hand in a ticket.
    function ticketOf(address) {
        const text = String(address)
        const origin = pageOrigin(pageUrl)
        if (origin === "" || pageOrigin(text) !== origin)
            return ""
        const found = /[?&]rid=([^&#]*)/.exec(text)
        return found ? decodeURIComponent(found[1].replace(/\+/g, " ")) : ""
    }

    function pageOrigin(address) {
        const found = /^(https?:\/\/[^\/?#]+)/i.exec(String(address))
        return found ? found[1].toLowerCase() : ""
    }

    function onPageAddress(address) {
        const ticket = ticketOf(address)
        if (ticket === "" || submitting)
            return
        submitting = true
        message.show(qsTr("Checking…"), "info")
        controller.submitRid(ticket, ridCall)
    }

    function startPage() {
        message.clear()
        if (view !== null) {
            loadCheck()
            return
        }
        // The web view comes from the program's web plug-in; without it the
        // window says so instead of failing to open.
        try {
            view = Qt.createQmlObject("import ROvuZiv\nWebEngineView { anchors.fill: parent }", pageHolder,
                                      "qrc:/window/CaptchaPage.qml")
        } catch (e) {
            view = null
        }
        if (view === null) {
            message.show(qsTr("The security check cannot be shown: the web view is not available."))
            return
        }
        view.urlChanged.connect(function() { window.onPageAddress(window.view.url) })
        loadCheck()
    }

    // A fresh check; the message stays.
    function loadCheck() {
        if (view === null)
            return
        if (String(view.url) === pageUrl)
            view.reload()
        else
            view.url = pageUrl
    }

    Component.onCompleted: startPage()

    LoginController { id: controller }

    NetworkCallable {
        id: ridCall
        onSuccess: (result) => {
            const reply = Account.envelope(result)
            if (reply.ok) {
                AccountWindows.captchaPassed()
                window.close()
                return
            }
            message.show(Account.failure(reply, qsTr("The check was not accepted. Try again.")))
            window.loadCheck()
        }
        onError: (status, errorString, result) => {
            message.show(Account.transportError(status))
            window.loadCheck()
        }
        onFinish: window.submitting = false
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 4
        spacing: KitTheme.unit * 3

        KitText {
            objectName: "captchaHint"
            Layout.fillWidth: true
            color: KitTheme.secondaryTextColor
            text: qsTr("Show that you are not a program: complete the check below.")
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: KitTheme.radius
            color: KitTheme.surfaceColor
            border.width: 1
            border.color: KitTheme.borderColor
            Item {
                id: pageHolder
                objectName: "captchaPage"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
            }
        }
        FormMessage {
            id: message
            objectName: "captchaMessage"
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: "captchaReloadButton"
                text: qsTr("New check")
                enabled: !window.submitting
                onClicked: window.startPage()
            }
            KitButton {
                objectName: "captchaCancelButton"
                text: qsTr("Cancel")
                onClicked: window.close()
            }
        }
    }
}
