pragma Singleton
import QtQuick
import Qt.labs.settings
import OrvKit
import orvina

// The screens' own preferences in "config/settings.ini" under the data root:
// the theme, applied to the kit, and the pen pressure curve and whether a
// draft can be left without its changes, pushed to the engine's settings at
// start as the settings window left them.
QtObject {
    id: manager

    // The file the preferences live in; empty while the data root is unknown,
    // and then nothing is read or written.
    readonly property string fileName: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                       && SettingsHelper.rootDir !== ""
                                       ? SettingsHelper.rootDir + "/config/settings.ini" : ""

    property Settings _store: null
    property string _storeFile: ""
    readonly property Component _storeComponent: Component {
        Settings {}
    }

    function _settings() {
        if (fileName === "")
            return null
        if (_store === null || _storeFile !== fileName) {
            if (_store !== null)
                _store.destroy()
            _store = _storeComponent.createObject(manager, { fileName: fileName })
            _storeFile = fileName
        }
        return _store
    }

    function value(key, fallback) {
        const store = _settings()
        if (store === null)
            return fallback
        const stored = store.value(key, fallback)
        return stored === undefined || stored === null ? fallback : stored
    }

    function setValue(key, val) {
        const store = _settings()
        if (store === null)
            return
        store.setValue(key, val)
        // The main window ends the process without unwinding; keep nothing
        // only in memory.
        store.sync()
    }

    // Painters judge colours against a dark surround, so dark is the default.
    function savedDark() {
        return String(value("theme", "dark")) !== "light"
    }

    function setDark(dark) {
        KitTheme.dark = dark
        setValue("theme", dark ? "dark" : "light")
    }

    function _hasSettingsHelper(name) {
        return typeof SettingsHelper !== "undefined" && SettingsHelper !== null
            && typeof SettingsHelper[name] === "function"
    }

    // The interface scale ("fontDPI"): what this run started with and what
    // was chosen since. Start-up reads it before any window exists, so a new
    // choice waits for the next start. Nothing but the settings writes it, so
    // the value read before the first choice is the one this run started with.
    property string fontDPIAtStart: ""
    property string fontDPI: ""
    readonly property bool fontDPIRestartRequired: fontDPIAtStart !== "" && fontDPI !== fontDPIAtStart

    function loadFontDPI() {
        if (fontDPIAtStart !== "" || !_hasSettingsHelper("getFontDPI"))
            return
        fontDPIAtStart = String(SettingsHelper.getFontDPI())
        fontDPI = fontDPIAtStart
    }

    // "0" follows the system; "96" to "192" are 100 % to 200 %.
    function setFontDPI(value) {
        loadFontDPI()
        if (!_hasSettingsHelper("saveFontDPI"))
            return
        SettingsHelper.saveFontDPI(value)
        fontDPI = value
    }

    // The personal theme in "personal_themes.json": its background picture,
    // kept inside the file as a data URL so the file stands on its own. Read
    // back, it is checked before it is shown.
    readonly property string themeFileName: "personal_themes.json"
    property var backgroundImage: null
    readonly property string backgroundSource: backgroundImage ? String(backgroundImage.source) : ""
    property bool _themeLoaded: false
    readonly property DrawPath _paths: DrawPath {}

    function loadPersonalTheme() {
        if (_themeLoaded || fileName === "")
            return
        _themeLoaded = true
        const text = _paths.read(themeFileName)
        if (text === "")
            return
        let theme = null
        try {
            theme = JSON.parse(text)
        } catch (e) {
            console.warn("[Theme] personal theme unreadable:", e)
            return
        }
        if (!theme || typeof theme !== "object" || !theme.backgroundImage)
            return
        const checked = _paths.validateThemeImage(theme.backgroundImage)
        if (checked.ok)
            backgroundImage = checked.image
        else
            console.warn("[Theme] background picture refused:", checked.error)
    }

    function _saveTheme(image) {
        const theme = image ? { backgroundImage: image } : {}
        return _paths.write(themeFileName, JSON.stringify(theme))
    }

    // The picture the person picked, shrunk to what a theme keeps; empty on
    // success, else the reason it was refused. Nothing kept changes then.
    function chooseBackgroundImage(url) {
        loadPersonalTheme()
        const prepared = _paths.prepareThemeImage(url)
        if (!prepared.ok)
            return String(prepared.error)
        if (!_saveTheme(prepared.image))
            return qsTr("The theme could not be saved.")
        backgroundImage = prepared.image
        return ""
    }

    function removeBackgroundImage() {
        loadPersonalTheme()
        if (_saveTheme(null))
            backgroundImage = null
    }

    // The pressure curve's control points as [{x, y}] in 0..255; the two
    // ends of the identity line when none or fewer than two are kept.
    function savedPressCtrls() {
        const identity = [{ x: 0, y: 0 }, { x: 255, y: 255 }]
        let points
        try {
            points = JSON.parse(String(value("pressCtrls", "")))
        } catch (e) {
            return identity
        }
        if (!Array.isArray(points))
            return identity
        const kept = []
        for (const p of points) {
            if (p && isFinite(p.x) && isFinite(p.y))
                kept.push({ x: Math.min(255, Math.max(0, Number(p.x))), y: Math.min(255, Math.max(0, Number(p.y))) })
        }
        kept.sort((a, b) => a.x - b.x)
        return kept.length >= 2 ? kept : identity
    }

    // values: 256 comma-separated numbers, the curve's table.
    function savePressCurve(points, values) {
        const plain = []
        for (const p of points)
            plain.push({ x: Number(p.x), y: Number(p.y) })
        setValue("pressCtrls", JSON.stringify(plain))
        setValue("pressValues", values)
    }

    // A yes/no preference; the settings file keeps it as text.
    function savedFlag(key, fallback) {
        const stored = value(key, fallback)
        if (typeof stored === "boolean")
            return stored
        const text = String(stored).toLowerCase()
        return text === "true" ? true : text === "false" ? false : fallback
    }

    function initialize() {
        KitTheme.dark = savedDark()
        loadPersonalTheme()
        const values = String(value("pressValues", ""))
        // The engine keeps its own table on anything but 256 numbers.
        if (values !== "")
            CommonSettingManager.setPressValues(values)
        // The draw screen's "Don't save" puts the draft back as it was last
        // saved: the engine keeps a copy of it while it is open for that.
        CommonSettingManager.setCanDiscardWhenExit(savedFlag("canDiscardWhenExit", true))
    }
}
