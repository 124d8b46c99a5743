pragma Singleton
import QtQuick

// Opens the program's windows by route and ends the program with a code.
QtObject {
    id: router

    // Route → URL of a QML file whose root is a KitWindow.
    property var routes: ({})
    // The windows the router opened that are still open.
    property var windows: []

    // The user closed the last window the router had open.
    signal lastWindowClosed()

    // Opens the window of a route, or brings an open one forward, and hands
    // it the argument. Returns the window, or null when the route is unknown
    // or its screen cannot be created.
    function navigate(route, argument) {
        const arg = argument === undefined ? ({}) : argument
        const target = routes[route]
        if (target === undefined) {
            console.warn("FluRouter: no route " + route)
            return null
        }
        for (const open of windows) {
            if (open.route === route) {
                open.argument = arg
                open.initArgument(arg)
                _present(open)
                return open
            }
        }
        const component = Qt.createComponent(target)
        if (component.status !== Component.Ready) {
            console.warn("FluRouter: cannot open " + route + ": " + component.errorString())
            return null
        }
        const window = component.createObject(null, { route: route, argument: arg })
        if (window === null) {
            console.warn("FluRouter: cannot create " + route)
            return null
        }
        window.closing.connect(function(close) {
            // A screen's own handler ran first and may have kept the window.
            if (close.accepted)
                _forget(window)
        })
        windows = windows.concat([window])
        window.initArgument(arg)
        _present(window)
        return window
    }

    // Ends the event loop with the code. The windows go away at once without
    // their close handlers, which would end the process on their own road.
    function exit(code) {
        const open = windows
        if (open.length > 0)
            windows = []
        for (const window of open) {
            window.visible = false
            window.destroy()
        }
        Qt.exit(code)
    }

    function _present(window) {
        window.show()
        window.raise()
        window.requestActivate()
    }

    // A window whose close went through is no longer one of the open ones at
    // once: a navigation to its route in the same turn opens a new window
    // instead of handing the closing one its argument. It is destroyed once
    // its close has run to its end.
    property var _closed: []

    function _forget(window) {
        if (windows.indexOf(window) < 0)
            return
        windows = windows.filter(w => w !== window)
        _closed = _closed.concat([window])
        Qt.callLater(_destroyClosed)
    }

    function _destroyClosed() {
        const closed = _closed
        _closed = []
        for (const window of closed)
            window.destroy()
        if (closed.length > 0 && windows.length === 0)
            lastWindowClosed()
    }
}
