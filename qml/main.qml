import QtQuick
import OrvKit
import "component"
import "home"
import "settings"
import "update"

// The program's main window: the draft box.
KitWindow {
    id: mainWindow

    sharesMainPlace: true
    title: "Orvina"
    framelessHelper.useQtFrameless: settingsHas("useQtFrameless") ? SettingsHelper.useQtFrameless() : true

    function settingsHas(name) {
        return typeof SettingsHelper !== "undefined" && SettingsHelper !== null
            && typeof SettingsHelper[name] === "function"
    }

    // The drawing window comes back here; covers and names may have changed.
    // The crash prompt comes here with the person's wish to send the logs.
    onInitArgument: (argument) => {
        if (argument && argument.refresh)
            home.shownAgain()
        if (argument && argument.sendLogs)
            startCalls.sendLogs()
    }

    HomeScreen {
        id: home
        objectName: "homeScreen"
        anchors.fill: parent
        hostWindow: mainWindow
        banners: startCalls.banners
        onSettingsAsked: settingsWindow.show()
    }

    SettingsWindow {
        id: settingsWindow
        unreadMessages: startCalls.unreadMessages
    }

    StartCalls {
        id: startCalls
        onTold: (text, isError) => home.inform(text, qsTr("Logs"))
        onPopupsArrived: (popups) => home.offerNotices(popups)
    }

    UpdateChecker {}

    CrashHelpPrompt { id: crashHelpPrompt }

    HandOffWatch { id: handOffWatch }

    DisplaySurfaceWatch {
        id: displaySurface
        objectName: "displaySurfaceWatch"
        host: mainWindow
    }

    // A file handed over by a second start: the home makes a draft of it
    // and opens it, in front of the person.
    Connections {
        target: typeof SettingsHelper !== "undefined" ? SettingsHelper : null
        function onApplicationDataChanged(url) {
            mainWindow.show()
            mainWindow.raise()
            mainWindow.requestActivate()
            home.importFiles([url])
        }
    }

    // Once the window is set up: the hang watchdog starts watching on the
    // next turn of the event loop, and the last run's crashes are told.
    Timer {
        id: watchdogStart
        interval: 0
        onTriggered: {
            if (typeof AppInfo !== "undefined" && AppInfo !== null && typeof AppInfo.openWatchdog === "function")
                AppInfo.openWatchdog()
            crashHelpPrompt.askAndShow()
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

    Component.onCompleted: {
        watchdogStart.start()
        dataLocationCheck.start()
        handOffWatch.begin()
        startCalls.begin()
    }

    onClosing: (close) => {
        KitMainPlace.save()
        // AppInfo ends the process itself. Without it the loop ends with the
        // same code, and the steps after the loop stop the engine.
        if (typeof AppInfo !== "undefined" && AppInfo !== null && typeof AppInfo.exit === "function")
            AppInfo.exit()
        else
            FluRouter.exit(1)
    }
}
