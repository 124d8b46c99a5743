import QtQuick
import OrvKit

// The program's main window.
KitWindow {
    id: mainWindow

    // The last size and place of the window while neither maximised nor
    // minimised: what the settings keep.
    property rect normalGeometry: Qt.rect(x, y, width, height)

    width: 1280
    height: 800
    title: "Orvina"
    framelessHelper.useQtFrameless: settingsHas("useQtFrameless") ? SettingsHelper.useQtFrameless() : true

    function settingsHas(name) {
        return typeof SettingsHelper !== "undefined" && SettingsHelper !== null
            && typeof SettingsHelper[name] === "function"
    }

    function rememberGeometry() {
        if (visibility === Window.Windowed)
            normalGeometry = Qt.rect(x, y, width, height)
    }

    function onDesktop(px, py) {
        const screens = Qt.application.screens
        for (let i = 0; i < screens.length; ++i) {
            const screen = screens[i]
            if (px >= screen.virtualX && px < screen.virtualX + screen.width
                    && py >= screen.virtualY && py < screen.virtualY + screen.height)
                return true
        }
        return false
    }

    function restoreGeometry() {
        if (!settingsHas("getMainWindowWidth"))
            return
        const w = SettingsHelper.getMainWindowWidth()
        const h = SettingsHelper.getMainWindowHeight()
        if (w <= 0 || h <= 0)
            return
        width = w
        height = h
        const px = SettingsHelper.getMainWindowX()
        const py = SettingsHelper.getMainWindowY()
        // A place on a screen that is no longer attached would hide the window.
        if (onDesktop(px, py)) {
            x = px
            y = py
        }
    }

    onXChanged: rememberGeometry()
    onYChanged: rememberGeometry()
    onWidthChanged: rememberGeometry()
    onHeightChanged: rememberGeometry()
    Component.onCompleted: restoreGeometry()

    onClosing: (close) => {
        if (settingsHas("saveMainWindowPosition"))
            SettingsHelper.saveMainWindowPosition(normalGeometry.x, normalGeometry.y,
                                                  normalGeometry.width, normalGeometry.height)
        // AppInfo ends the process itself. Without it the loop ends with the
        // same code, and the steps after the loop stop the engine.
        if (typeof AppInfo !== "undefined" && AppInfo !== null && typeof AppInfo.exit === "function")
            AppInfo.exit()
        else
            FluRouter.exit(1)
    }
}
