pragma Singleton
import QtQuick
import Qt.labs.settings
import OrvKit
import orvina

// The screens' own preferences in "config/settings.ini" under the data root:
// the theme, applied to the kit, the pen pressure curve and the drawing
// preferences, pushed to the engine's settings at start and on every change.
QtObject {
    id: manager

    // The drawing preferences the engine reads: the key in the settings
    // file, the engine's setter, and the value kept when the file has none
    // (its type is the type of the value kept). The animation defaults are
    // also the open draft's timeline and frames settings, named after them:
    // a change on either side is the other's.
    readonly property var drawingSettings: [
        { key: "stylusEraserEnabled", setter: "setStylusEraserEnabled", fallback: false },
        { key: "canvasCanRotate", setter: "setCanvasCanRotate", fallback: true },
        { key: "upInterpolation", setter: "setUpInterpolation", fallback: false },
        { key: "upShowGrid", setter: "setUpShowGrid", fallback: false },
        { key: "brushCusorType", setter: "setBrushCusorType", fallback: 3 },
        { key: "eraserCusorType", setter: "setEraserCusorType", fallback: 3 },
        { key: "mouseCusorType", setter: "setMouseCusorType", fallback: 0 },
        { key: "pickColorAndResetBrushOpacity", setter: "setPickColorAndResetBrushOpacity", fallback: false },
        { key: "pickColorAndIntoMemery", setter: "setPickColorAndIntoMemery", fallback: true },
        { key: "longPressPickColor", setter: "setLongpressPickColor", fallback: true },
        { key: "penUpType", setter: "setPenUpType", fallback: 0 },
        { key: "penDownType", setter: "setPenDownType", fallback: 0 },
        // The frames panel's light-table opacity is the open draft's own, so
        // it is not kept as this default.
        { key: "touguangtaiOpacity", setter: "setTouguangtaiOpacity", fallback: 0.1 },
        { key: "isMagneticsEnable", setter: "setMagneticsEnable", fallback: false },
        { key: "isSnappingEnable", setter: "setSnappingEnable", fallback: false },
        { key: "isOnionSkinEnable", setter: "setOnionSkinEnable", fallback: true, timeline: "unionEnable" },
        { key: "onionSkinBeforeCount", setter: "setOnionSkinBeforeCount", fallback: 1, timeline: "unionFrontFrameCount" },
        { key: "onionSkinAfterCount", setter: "setOnionSkinAfterCount", fallback: 1, timeline: "unionBackFrameCount" },
        { key: "onionSkinBeforeColor", setter: "setOnionSkinBeforeColor", fallback: 0x0000FF, timeline: "unionFrontFrameColor" },
        { key: "onionSkinAfterColor", setter: "setOnionSkinAfterColor", fallback: 0xFF0000, timeline: "unionBackFrameColor" },
        { key: "onionSkinAlphaStart", setter: "setOnionSkinAlphaStart", fallback: 0.5, timeline: "unionStartAlpha" },
        { key: "onionSkinAlphaAdd", setter: "setOnionSkinAlphaAdd", fallback: 0.2, timeline: "unionAlphaDelta" },
        { key: "animLayerFrameCreateSize", setter: "setAnimLayerFrameCreateSize", fallback: 1, timeline: "newFrameSpan" },
        { key: "animPlayCount", setter: "setAnimPlayCount", fallback: 0, timeline: "playCount" },
        { key: "onionSkinLoop", setter: "setOnionSkinLoop", fallback: false, timeline: "onionSkinLoop" },
        { key: "animAddFramePosCount", setter: "setAnimAddFramePosCount", fallback: 1, timeline: "animAddFramePosCount" },
        { key: "undoRedoCacheSize", setter: "setUndoRedoCacheSize", fallback: 2 },
        // The draw screen's "Don't save" puts the draft back as it was last
        // saved: the engine keeps a copy of it while it is open for that.
        { key: "canDiscardWhenExit", setter: "setCanDiscardWhenExit", fallback: true },
        { key: "canUndoRedoWhenReopen", setter: "setCanUndoRedoWhenReopen", fallback: true },
        { key: "openGifByNewAnim", setter: "setOpenGifByNewAnim", fallback: true },
        { key: "isSystemCursorVisible", setter: "setSystemCursorVisible", fallback: false },
        { key: "pressureSensitive", setter: "setPressureSensitive", fallback: true },
        { key: "line2Shape", setter: "setLine2Shape", fallback: true },
        { key: "line2ShapeDelayMs", setter: "setLine2ShapeDelayMs", fallback: 800 },
        { key: "line2ShapeSupportPress", setter: "setLine2ShapeSupportPress", fallback: true },
        { key: "singleFingerPaint", setter: "setSingleFingerPaint", fallback: false },
        // These two start as the engine has them; a choice made on the
        // eyedropper's bar, in the frames panel or on the drawing page is
        // kept and given back at the next start.
        { key: "pickColorFromCurrentLayer", setter: "setPickColorFromCurrentLayer", fallback: false, pushedWhenKept: true },
        { key: "gifPreviewCount", setter: "setGifPreviewCount", fallback: -1, pushedWhenKept: true, frames: "gifPreviewCount" }
    ]

    // Raised on every change of a drawing preference: bindings through
    // drawingValue() follow it.
    property int drawingRevision: 0
    onFileNameChanged: {
        _openStore()
        drawingRevision++
    }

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

    // Opened as soon as the file is known, not while a binding reads it.
    function _openStore() {
        if (_store !== null)
            _store.destroy()
        _store = fileName === "" ? null : _storeComponent.createObject(manager, { fileName: fileName })
        _storeFile = fileName
    }

    function _settings() {
        return fileName !== "" && _storeFile === fileName ? _store : null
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

    function _drawingEntry(key) {
        for (const entry of drawingSettings) {
            if (entry.key === key)
                return entry
        }
        return null
    }

    // The kept value of a drawing preference, of its fallback's type; the
    // fallback for a key kept as something else than that type.
    function drawingValue(key) {
        // A binding that reads a value follows its changes.
        if (drawingRevision < 0)
            return undefined
        const entry = _drawingEntry(key)
        if (entry === null)
            return undefined
        if (typeof entry.fallback === "boolean")
            return savedFlag(key, entry.fallback)
        const text = String(value(key, entry.fallback)).trim()
        const number = text === "" ? NaN : Number(text)
        if (!isFinite(number))
            return entry.fallback
        // The fractions' fallbacks are none of them whole.
        return Number.isInteger(entry.fallback) ? Math.round(number) : number
    }

    function _push(entry, val) {
        // The timeline and the frames hand their settings on to the engine,
        // and to the open draft.
        if (entry.timeline !== undefined)
            AnimTrackManager[entry.timeline] = val
        if (entry.frames !== undefined)
            AnimationManager[entry.frames] = val
        CommonSettingManager[entry.setter](val)
    }

    // Keeps a drawing preference and hands it to the engine at once.
    function setDrawing(key, val) {
        const entry = _drawingEntry(key)
        if (entry === null)
            return
        setValue(key, val)
        _push(entry, drawingValue(key))
        drawingRevision++
    }

    // Keeps what another screen already handed to the engine.
    function keepDrawing(key, val) {
        const entry = _drawingEntry(key)
        if (entry === null)
            return
        const kept = drawingValue(key)
        // Fractions come back from the engine in single precision.
        if (kept === val || (typeof val === "number" && Math.abs(kept - val) < 1e-4))
            return
        setValue(key, typeof val === "number" && !Number.isInteger(entry.fallback) ? Math.round(val * 10000) / 10000 : val)
        drawingRevision++
    }

    Component.onCompleted: {
        _openStore()
        for (const entry of drawingSettings) {
            if (entry.timeline !== undefined)
                AnimTrackManager[entry.timeline + "Changed"].connect(() => keepDrawing(entry.key, AnimTrackManager[entry.timeline]))
            if (entry.frames !== undefined)
                AnimationManager[entry.frames + "Changed"].connect(() => keepDrawing(entry.key, AnimationManager[entry.frames]))
        }
    }

    function pushDrawingSettings() {
        const store = _settings()
        for (const entry of drawingSettings) {
            if (entry.pushedWhenKept && (store === null || store.value(entry.key) === undefined))
                continue
            _push(entry, drawingValue(entry.key))
        }
    }

    function initialize() {
        KitTheme.dark = savedDark()
        loadPersonalTheme()
        const values = String(value("pressValues", ""))
        // The engine keeps its own table on anything but 256 numbers.
        if (values !== "")
            CommonSettingManager.setPressValues(values)
        pushDrawingSettings()
    }
}
