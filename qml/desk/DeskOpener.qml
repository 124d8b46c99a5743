import QtQuick

// Opens the one cloud desk window, or brings it forward when it is open.
QtObject {
    id: opener

    property var window: null

    function open() {
        if (window === null) {
            const component = Qt.createComponent("qrc:/desk/CloudDeskWindow.qml")
            if (component.status !== Component.Ready) {
                console.warn("Cannot open the cloud desk: " + component.errorString())
                return null
            }
            window = component.createObject(null)
            window.closing.connect(function(close) {
                if (!close.accepted)
                    return
                const closed = opener.window
                opener.window = null
                Qt.callLater(closed.destroy)
            })
        }
        window.show()
        window.raise()
        window.requestActivate()
        return window
    }
}
