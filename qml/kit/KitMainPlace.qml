pragma Singleton
import QtQuick

// The one size and place of the program's main screens (the home and the
// drawing window): the one shown takes it from the one before, and the
// settings keep it for the next start.
QtObject {
    id: place

    // The last size and place a main screen had while neither maximised nor
    // minimised; a zero size until one is known.
    property rect geometry: Qt.rect(0, 0, 0, 0)
    property bool maximized: false
    property bool _loaded: false

    // Where none is known yet, the size a main screen opens at.
    readonly property size defaultSize: Qt.size(1440, 900)

    function _settings() {
        return typeof SettingsHelper !== "undefined" && SettingsHelper !== null
            && typeof SettingsHelper.getMainWindowWidth === "function" ? SettingsHelper : null
    }

    function _load() {
        if (_loaded)
            return
        _loaded = true
        const settings = _settings()
        if (!settings)
            return
        const w = settings.getMainWindowWidth()
        const h = settings.getMainWindowHeight()
        if (w > 0 && h > 0)
            geometry = Qt.rect(settings.getMainWindowX(), settings.getMainWindowY(), w, h)
    }

    function _onDesktop(px, py) {
        const screens = Qt.application.screens
        for (let i = 0; i < screens.length; ++i) {
            const screen = screens[i]
            if (px >= screen.virtualX && px < screen.virtualX + screen.width
                    && py >= screen.virtualY && py < screen.virtualY + screen.height)
                return true
        }
        return false
    }

    // Gives the window the shared size and place before it shows.
    function take(window) {
        _load()
        if (geometry.width > 0 && geometry.height > 0) {
            window.width = geometry.width
            window.height = geometry.height
            // A place on a screen that is no longer attached would hide the
            // window: the system places it then.
            if (_onDesktop(geometry.x, geometry.y)) {
                window.x = geometry.x
                window.y = geometry.y
            }
        } else {
            window.width = defaultSize.width
            window.height = defaultSize.height
        }
        if (maximized)
            window.visibility = Window.Maximized
    }

    // Takes the size and place the shown window has now.
    function keep(window) {
        if (window.visibility === Window.Windowed) {
            geometry = Qt.rect(window.x, window.y, window.width, window.height)
            maximized = false
        } else if (window.visibility === Window.Maximized) {
            maximized = true
        }
        saveSoon.restart()
    }

    // Written once the window has settled, not at every step of a drag.
    readonly property Timer saveSoon: Timer {
        interval: 500
        onTriggered: place.save()
    }

    function save() {
        const settings = _settings()
        if (settings && geometry.width > 0 && geometry.height > 0)
            settings.saveMainWindowPosition(geometry.x, geometry.y, geometry.width, geometry.height)
    }
}
