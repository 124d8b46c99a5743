import QtQuick
import OrvKit
import "component"
import "js/Launch.js" as Launch

// The launcher of normal mode: prepares the shared objects and the kit, then
// opens the first screen.
Item {
    id: app

    readonly property var routeTable: ({
        "/": "qrc:/main.qml",
        "/web": "qrc:/window/WebWindow.qml",
        "/course/detail": "qrc:/window/CourseDetailWindow.qml",
        "/draw": "qrc:/draw/Draw.qml",
        "/paintVideo": "qrc:/window/PaintVideoWindow.qml",
        "/product/detail": "qrc:/window/ProductDetailWindow.qml",
        "/product/home": "qrc:/window/ProductDetailWindow.qml",
        "/product/mine": "qrc:/window/ProductDetailWindow.qml",
        "/product/help": "qrc:/window/ProductDetailWindow.qml",
        "/product/usageguide": "qrc:/window/ProductDetailWindow.qml",
        "/web5": "qrc:/window/ProductDetailWindow.qml",
        "/folderTransfer": "qrc:/window/FolderTransferWindow.qml",
        "/fixData": "qrc:/window/FixDataWindow.qml",
        "/developer": "qrc:/window/DeveloperWindow.qml",
        "/test": "qrc:/window/TestWindow.qml",
        "/crash": "qrc:/window/CrashWindow.qml",
        "/phoneBind": "qrc:/window/PhoneBindWindow.qml"
    })

    function prepareNetwork() {
        if (typeof Network === "undefined" || Network === null)
            return
        Network.openLog = false
        Network.setInterceptor(function(request) {})
        if (typeof SettingsHelper !== "undefined" && SettingsHelper !== null)
            Network.cacheDir = SettingsHelper.rootDir + "/storage/network"
    }

    // The crash handler stores the report's path; the prompt's answer records
    // consent for it, or clears it.
    function unansweredCrashReport() {
        if (typeof SettingsHelper === "undefined" || SettingsHelper === null)
            return ""
        const stored = SettingsHelper.getCrashFilePath()
        return stored !== "" && SettingsHelper.crashUploadConsent() !== stored ? stored : ""
    }

    Component.onCompleted: {
        prepareNetwork()
        DrawThemeManager.initialize()
        FluApp.init(app)
        FluApp.windowIcon = "qrc:/logo.ico"
        FluRouter.routes = routeTable
        const first = Launch.firstRoute(Qt.application.arguments, unansweredCrashReport())
        // Without its first window the program would run on unseen.
        if (FluRouter.navigate(first.route, first.argument) === null)
            FluRouter.exit(-1)
    }

    // The main window ends the process itself. A start that opened another
    // screen first (a data-folder move or repair) ends with its last window
    // rather than running on unseen.
    Connections {
        target: FluRouter
        function onLastWindowClosed() { FluRouter.exit(0) }
    }
}
