import QtQuick
import OrvKit
import "js/Launch.js" as Launch

// The launcher of crash-prompt mode. Its screens may use only the four shared
// context objects: this mode registers no native type.
Item {
    id: app

    readonly property var routeTable: ({
        "/": "qrc:/window/EmptyWindow.qml",
        "/folderTransfer": "qrc:/window/FolderTransferWindow.qml",
        "/fixData": "qrc:/window/FixDataWindow.qml",
        // Started with "-crashed=", this mode shows the crash prompt rather
        // than a route it has no screen for.
        "/crash": "qrc:/window/CrashWindow.qml"
    })

    Component.onCompleted: {
        KitTheme.dark = false
        FluApp.init(app)
        FluApp.windowIcon = "qrc:/logo.ico"
        FluRouter.routes = routeTable
        const first = Launch.firstRoute(Qt.application.arguments)
        if (FluRouter.navigate(first.route, first.argument) === null)
            FluRouter.exit(-1)
    }

    // There is no main window in this mode: the program ends with its last window.
    Connections {
        target: FluRouter
        function onLastWindowClosed() { FluRouter.exit(0) }
    }
}
