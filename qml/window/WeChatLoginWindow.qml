import QtQuick
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../account"
import "../account/Account.js" as Account

// Signing in with WeChat. The web site's QR-code page shows in the web
// view; once the person has scanned it and agreed on the phone, WeChat
// sends the page on to the site's callback address with an authorisation
// code and the state this window gave the page. The code is handed to the
// server, whose answer holds the account; the sign-in window goes on with
// it. A code from anywhere else, or with another state, is not taken.
KitWindow {
    id: window
    objectName: "weChatLoginWindow"

    readonly property string siteUrl: typeof AppInfo !== "undefined" && AppInfo !== null ? AppInfo.h5Url : ""
    readonly property string pagePath: "/wxlogin"
    readonly property string callbackPath: "/wxlogin/callback"
    // The state of the page shown; a new page gets a new one.
    property string pageState: ""
    property var view: null
    property bool submitting: false

    width: 420
    height: 560
    minimumWidth: 360
    minimumHeight: 480
    title: qsTr("Sign in with WeChat")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    function originOf(address) {
        const found = /^(https?:\/\/[^\/?#]+)/i.exec(String(address))
        return found ? found[1].toLowerCase() : ""
    }
    function pathOf(address) {
        const found = /^https?:\/\/[^\/?#]+([^?#]*)/i.exec(String(address))
        return found ? found[1] : ""
    }
    function queryValue(address, key) {
        const found = new RegExp("[?&]" + key + "=([^&#]*)").exec(String(address))
        return found ? decodeURIComponent(found[1].replace(/\+/g, " ")) : ""
    }

    // The code of the site's own callback address with this page's state,
    // else empty.
    function codeOf(address) {
        const origin = originOf(siteUrl)
        if (origin === "" || originOf(address) !== origin || pathOf(address) !== callbackPath)
            return ""
        if (pageState === "" || queryValue(address, "state") !== pageState)
            return ""
        return queryValue(address, "code")
    }

    function onPageAddress(address) {
        if (submitting)
            return
        const code = codeOf(address)
        if (code === "") {
            if (pathOf(address) === callbackPath)
                message.show(qsTr("This sign-in was not started here. Scan the new code."))
            return
        }
        // One code, one try: a second arrival of the same address sends nothing.
        pageState = ""
        submitting = true
        message.show(qsTr("Signing in…"), "info")
        controller.wxCallback(code, wxCall)
    }

    function startPage() {
        if (siteUrl === "") {
            message.show(qsTr("WeChat sign-in is not available: no web site is set up."))
            return
        }
        if (view === null) {
            // The web view comes from the program's web plug-in; without it
            // the window says so instead of failing to open.
            try {
                view = Qt.createQmlObject("import ROvuZiv\nWebEngineView { anchors.fill: parent }", pageHolder,
                                          "qrc:/window/WeChatLoginPage.qml")
            } catch (e) {
                view = null
            }
            if (view === null) {
                message.show(qsTr("WeChat sign-in cannot be shown: the web view is not available."))
                return
            }
            view.urlChanged.connect(function() { window.onPageAddress(window.view.url) })
        }
        pageState = controller.newWxLoginState()
        view.url = siteUrl + pagePath + "?state=" + encodeURIComponent(pageState)
    }

    Component.onCompleted: startPage()

    LoginController { id: controller }

    NetworkCallable {
        id: wxCall
        onSuccess: (result) => {
            const reply = Account.envelope(result)
            const user = Account.userOf(reply)
            if (!reply.ok || user === null) {
                message.show(reply.ok ? qsTr("The server's answer had no account in it. Try again later.")
                                      : Account.failure(reply, qsTr("Signing in with WeChat did not work. Try again.")))
                window.startPage()
                return
            }
            AccountWindows.weChatAnswered(user)
            window.close()
        }
        onError: (status, errorString, result) => {
            message.show(Account.transportError(status))
            window.startPage()
        }
        onFinish: window.submitting = false
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 4
        spacing: KitTheme.unit * 3

        KitText {
            objectName: "weChatHint"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: KitTheme.secondaryTextColor
            text: qsTr("Scan the code with WeChat on your phone and agree there to sign in.")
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
                objectName: "weChatPage"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
            }
        }
        FormMessage {
            id: message
            objectName: "weChatMessage"
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: "weChatReloadButton"
                text: qsTr("New code")
                enabled: !window.submitting
                onClicked: {
                    message.clear()
                    window.startPage()
                }
            }
            KitButton {
                objectName: "weChatCancelButton"
                text: qsTr("Cancel")
                onClicked: window.close()
            }
        }
    }
}
