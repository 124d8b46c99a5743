import QtQuick
import orvina
import "UpdateInfo.js" as UpdateInfo

// Asks the server for a newer version when Orvina starts and opens the
// update window when there is one to tell of.
QtObject {
    id: checker

    property bool checkAtStart: true
    // The update window while it is open.
    property var window: null

    property UpdateController controller: UpdateController {}
    property NetworkCallable reply: NetworkCallable {
        onSuccess: (result) => checker.consider(result, false)
    }

    function check() {
        controller.checkUpdate(reply)
    }

    function consider(text, manual) {
        const offer = UpdateInfo.parse(text)
        const current = typeof AppInfo !== "undefined" && AppInfo !== null ? AppInfo.versionCode : 0
        const ignored = typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                        ? SettingsHelper.getIgnoredUpdateVersion() : ""
        if (UpdateInfo.offered(offer, current, ignored, manual))
            show(offer)
    }

    function show(offer) {
        if (window !== null) {
            window.raise()
            return window
        }
        const component = Qt.createComponent(Qt.resolvedUrl("../window/UpdateWindow.qml"))
        if (component.status !== Component.Ready) {
            console.warn("UpdateChecker: cannot open the update window: " + component.errorString())
            return null
        }
        window = component.createObject(null, { offer: offer })
        window.closing.connect(function(close) {
            if (close.accepted)
                Qt.callLater(checker.forget)
        })
        window.show()
        window.raise()
        window.requestActivate()
        return window
    }

    function forget() {
        if (window === null || window.visible)
            return
        window.destroy()
        window = null
    }

    Component.onCompleted: if (checkAtStart) check()
}
