import QtQuick

// Opens the one window of its source (the cloud desk unless told), or
// brings it forward when it is open.
QtObject {
    id: opener

    property url source: "qrc:/desk/CloudDeskWindow.qml"
    property var window: null

    function open() {
        if (window === null) {
            const component = Qt.createComponent(opener.source)
            if (component.status !== Component.Ready) {
                console.warn("Cannot open " + opener.source + ": " + component.errorString())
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
