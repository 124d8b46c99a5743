pragma Singleton
import QtQuick
import OrvKit

// Opens the account windows, one of each at a time, and passes on what
// happened in them to whoever waits for it.
QtObject {
    id: accountWindows

    // URL → the open window of that screen.
    property var _open: ({})

    // The security check was passed; the code can be asked for again.
    signal captchaPassed()
    // A user signed in through the sign-in window.
    signal signedIn()
    // The server's account for a WeChat sign-in; the sign-in window goes on
    // with it.
    signal weChatAnswered(var user)

    // argument.reason "expired": the session ran out and the window says so.
    function openLogin(argument) { return _show("qrc:/window/LoginWindow.qml", argument) }
    function openCaptcha() { return _show("qrc:/window/CaptchaWindow.qml") }
    function openWeChat() { return _show("qrc:/window/WeChatLoginWindow.qml") }
    function openProfile() { return _show("qrc:/account/ProfileWindow.qml") }
    // Phone binding has a route of its own.
    function openPhoneBind() { return FluRouter.navigate("/phoneBind", ({})) }

    function isOpen(url) { return _open[url] !== undefined }

    function _show(url, argument) {
        const arg = argument === undefined || argument === null ? ({}) : argument
        const existing = _open[url]
        if (existing !== undefined) {
            existing.argument = arg
            existing.initArgument(arg)
            _present(existing)
            return existing
        }
        const component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("AccountWindows: cannot open " + url + ": " + component.errorString())
            return null
        }
        const window = component.createObject(null, { argument: arg })
        if (window === null)
            return null
        const open = Object.assign({}, _open)
        open[url] = window
        _open = open
        window.closing.connect(function(close) {
            if (close.accepted)
                Qt.callLater(_forget, url, window)
        })
        window.initArgument(arg)
        _present(window)
        return window
    }

    function _present(window) {
        window.show()
        window.raise()
        window.requestActivate()
    }

    function _forget(url, window) {
        if (_open[url] !== window || window.visible)
            return
        const open = Object.assign({}, _open)
        delete open[url]
        _open = open
        window.destroy()
    }
}
