import QtQuick
import OrvKit
import "home"
import "settings"
import "update"

// The program's main window: the draft box.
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

    // The drawing window comes back here; covers and names may have changed.
    // The crash prompt comes here with the person's wish to send the logs.
    onInitArgument: (argument) => {
        if (argument && argument.refresh)
            home.refresh()
        if (argument && argument.sendLogs)
            startCalls.sendLogs()
    }

    HomeScreen {
        id: home
        objectName: "homeScreen"
        anchors.fill: parent
        hostWindow: mainWindow
        onSettingsAsked: settingsWindow.show()
    }

    SettingsWindow {
        id: settingsWindow
        unreadMessages: startCalls.unreadMessages
    }

    StartCalls {
        id: startCalls
        onTold: (text, isError) => home.inform(text, qsTr("Logs"))
    }

    UpdateChecker {}

    // Once the window is set up: the hang watchdog starts watching on the
    // next turn of the event loop.
    Timer {
        id: watchdogStart
        interval: 0
        onTriggered: {
            if (typeof AppInfo !== "undefined" && AppInfo !== null && typeof AppInfo.openWatchdog === "function")
                AppInfo.openWatchdog()
        }
    }

    // Data an old version left directly in the shared data folder is moved
    // into its own folder by a new start ("-fixData").
    Timer {
        id: dataLocationCheck
        objectName: "dataLocationCheck"
        interval: 300
        onTriggered: {
            if (mainWindow.settingsHas("isDataInWrongLocation") && SettingsHelper.isDataInWrongLocation())
                FluRouter.exit(932)
        }
    }

    onXChanged: rememberGeometry()
    onYChanged: rememberGeometry()
    onWidthChanged: rememberGeometry()
    onHeightChanged: rememberGeometry()
    Component.onCompleted: {
        restoreGeometry()
        watchdogStart.start()
        dataLocationCheck.start()
        startCalls.begin()
    }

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
