import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "panels"
import "../component"
import "qrc:/js/Shown.js" as Shown
import "qrc:/js/ShortcutTexts.js" as ShortcutTexts
import "../settings"
import "../product"

// The drawing window: the canvas fills it, the bars and panels float over
// its edges. It opens the draft named by argument.draftId and goes back to
// the drafts when the draft is closed.
KitWindow {
    id: window
    // The key listener turns the keys of the window of this name into
    // shortcuts.
    objectName: "DrawWindow"

    // The draft model of the open draft; null until one was asked for.
    property var draftModel: null
    // The id the draft model was taken for: a repair's result kept as a new
    // draft makes the open draft that new one.
    property string draftModelId: ""
    // The engine is loading the draft.
    property bool opening: false
    // The draft is loaded and takes work.
    property bool draftOpen: false
    property bool saving: false
    property bool exporting: false
    // The person stopped the running export with the busy card's Cancel.
    property bool exportCancelAsked: false
    // The size factor of the next PNG, JPG or TIFF export.
    property real exportScale: 1.0
    // The GIF export's choices, as the export dialog last left them (kept
    // in the screens' preferences).
    readonly property QtObject gifChoice: QtObject {
        objectName: "gifChoice"
        property bool highQuality: false
        property bool dither: false
        property bool playOnce: false
        property bool watermark: false
        property bool loaded: false
        function keep(key, value) {
            if (loaded)
                DrawThemeManager.setValue(key, value)
        }
        onHighQualityChanged: keep("gifHighQuality", highQuality)
        onDitherChanged: keep("gifDither", dither)
        onPlayOnceChanged: keep("gifPlayOnce", playOnce)
        onWatermarkChanged: keep("gifWatermark", watermark)
        // Read once, not bound: keeping a choice writes the preferences the
        // reading would depend on.
        Component.onCompleted: {
            highQuality = DrawThemeManager.savedFlag("gifHighQuality", false)
            dither = DrawThemeManager.savedFlag("gifDither", false)
            playOnce = DrawThemeManager.savedFlag("gifPlayOnce", false)
            watermark = DrawThemeManager.savedFlag("gifWatermark", false)
            loaded = true
        }
    }
    // Leaving is under way: the draft is closing or the canvas is let go.
    property bool leaving: false
    // Leave once the running save (or load) ended.
    property bool leaveAfterSave: false
    property bool leaveAfterLoad: false
    // The window may close: the canvas has been released.
    property bool allowClose: false
    // The open draft is an animation: its timeline is docked under the canvas.
    property bool animDraft: false
    // A still draft shows its frame strip (it is being made into a GIF).
    property bool frameListOpen: false
    // Which panels the current tool leaves in use, as the engine says.
    property var toolAllows: ({ brush: true, size: true, opacity: true, flow: true, layers: true, anim: true })
    readonly property bool animationExport: animDraft || frameListOpen

    property bool canUndo: false
    property bool canRedo: false
    property int currentToolId: -1
    // The text tool is current: its panel and its preview show.
    readonly property bool textToolOpen: draftOpen && !leaving && currentToolId === 20
    property bool panelsHidden: false
    property bool resizingCanvas: false
    // The engine's own waiting text; empty when it waits for nothing.
    property string waitingText: ""
    // The engine's progress of a load, an export or a long wait (a
    // repair); -1 while unknown.
    property int progressPercent: -1
    property string progressText: ""
    // The card counts the progress: that of an opening or export, or of
    // the long wait that reported one since it began.
    readonly property bool showsProgress: opening || exporting || (waitingText.length > 0 && progressPercent >= 0)
    // The opening under way is the repair of a draft that did not open.
    property bool repairingOpening: false

    // The brush library has loaded: the engine starts a canvas only then.
    readonly property bool brushesReady: BrushManager.isInitBrushCompleted
    // The navigation argument that waits for the brushes.
    property var pendingArgument: null
    // The draft is repaired as soon as its opening ends (asked from the
    // drafts' menu).
    property bool repairOnOpen: false
    readonly property bool waitingForBrushes: pendingArgument !== null

    // A dropped picture is on its way to the canvas; the transform tool
    // follows it.
    property bool placingDrop: false

    // The canvas item, made once the brushes are there; null before.
    readonly property Item paintView: canvasLoader.item
    // The canvas item, for the panels that drive it.
    readonly property Item canvas: paintView
    readonly property bool painting: paintView !== null && paintView.painting
    readonly property bool busy: opening || saving || exporting || leaving || waitingForBrushes
                                 || waitingText.length > 0

    // The shared key listener; none where the program did not make one.
    readonly property var keys: typeof keyListener !== "undefined" ? keyListener : null

    sharesMainPlace: true
    minimumWidth: 960
    minimumHeight: 640
    title: draftModel ? draftModel.name : qsTr("Canvas")
    color: KitTheme.windowColor
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    // --- Opening ---

    function openFromArgument(arg) {
        if (draftModel !== null || leaving)
            return
        // The notice of an earlier hang belongs to the draft that was open.
        if (typeof AppInfo !== "undefined" && AppInfo !== null)
            AppInfo.showDrawTips = false
        // The window answers while the library loads, and opens the draft
        // once the canvas can start.
        const canvasItem = canvasLoader.item
        if (canvasItem === null) {
            pendingArgument = arg === undefined || arg === null ? ({}) : arg
            if (!brushesReady)
                BrushManager.initBrushDataAsync()
            return
        }
        const id = arg && arg.draftId !== undefined && arg.draftId !== null ? String(arg.draftId) : ""
        if (id.length === 0) {
            failAndGoHome(qsTr("No draft was chosen."))
            return
        }
        const model = DraftManager.getDraftById(id)
        if (!model) {
            failAndGoHome(qsTr("This draft cannot be found. It may have been deleted or moved."))
            return
        }
        const noRoom = resourceCheck.diskRefusal()
        if (noRoom.length > 0) {
            failAndGoHome(noRoom)
            return
        }
        draftModel = model
        draftModelId = id
        repairOnOpen = arg.repair === true
        opening = true
        repairingOpening = false
        progressPercent = -1
        progressText = ""
        canvasItem.openDraft(model)
    }

    function loadFinished(success, error) {
        opening = false
        progressPercent = -1
        if (!success) {
            draftOpen = false
            failAndGoHome(error && error.length > 0 ? qsTr("The draft could not be opened.") + "\n" + Shown.text(error)
                                                    : qsTr("The draft could not be opened."))
            return
        }
        draftOpen = true
        // The layer menu's reference mark is the opened draft's own.
        DraftLayerManager.currentReferId = ""
        DraftLayerManager.updateCurrentReferId()
        animDraft = paintView.isAnimDraft()
        frameListOpen = !animDraft && paintView.isMakeVideoOpened()
        // The draft's own space is no edit; the engine keeps it as it is.
        if (draftModel && draftModel.colorSpace && draftModel.colorSpace.length > 0)
            DraftPaintManager.setColorSpace(draftModel.colorSpace)
        DraftPaintManager.setTheme(KitTheme.dark ? 0 : 1)
        DraftPaintManager.canUndo()
        currentToolId = DraftPaintManager.getCurrentToolId()
        // The canvas has described the graphics it runs on; the settings
        // keep that for the server's dictionary request.
        const glInfo = DraftEngineManager.getGLInfoForDictionary()
        if (glInfo !== "" && typeof SettingsHelper !== "undefined" && SettingsHelper !== null)
            SettingsHelper.saveGLInfoForDictionary(glInfo)
        // The panels wait for a canvas: brush previews are drawn on it, and
        // it takes the colours the colour panel shows.
        PaintCommonManager.draftLoadCompleted()
        if (leaveAfterLoad)
            closeDraftAndLeave()
    }

    // The window names, shows and saves the draft the engine has open: after
    // a repair kept as a new draft that is the new one, not the one opened.
    function followOpenDraft() {
        const id = draftModel ? draftModel.getId() : ""
        if (id.length === 0 || id === draftModelId)
            return
        const model = DraftManager.getDraftById(id)
        if (!model)
            return
        draftModel = model
        draftModelId = id
    }

    // The draft could not be opened but its recorded process can rebuild it:
    // offer a repair into a new draft before going home.
    function offerRepair(error) {
        opening = false
        progressPercent = -1
        draftOpen = false
        repairOfferDialog.answered = false
        repairOfferDialog.text = qsTr("The draft could not be opened.")
            + (error && error.length > 0 ? "\n" + Shown.text(error) : "")
            + "\n" + qsTr("Its recorded painting process can rebuild it as a new draft beside it; the damaged draft stays as it is.")
        repairOfferDialog.open()
    }

    // The repair runs on the view that failed to open; its end opens the
    // rebuilt draft.
    function repairFailedDraft() {
        opening = true
        repairingOpening = true
        // The card counts the repair now, not the opening that failed.
        progressPercent = -1
        progressText = ""
        DraftPaintManager.fixOrvDraft()
    }

    // A repair that stopped short left a picture that must not go over the
    // draft: keep it as a new draft, or leave it (the draft stays as it was).
    function askKeepRepair(leavingAfter) {
        repairKeepDialog.leavingAfter = leavingAfter
        repairKeepDialog.open()
    }

    // Shows the text, then goes home; the draft was never opened.
    function failAndGoHome(text) {
        messageDialog.show(text, true)
    }

    // The draft could not be opened but its layers can still be read: offer
    // a new draft made of them before going home.
    function offerRescue(error) {
        opening = false
        progressPercent = -1
        draftOpen = false
        rescueDialog.answered = false
        rescueDialog.text = qsTr("The draft could not be opened.")
                            + (error && error.length > 0 ? "\n" + Shown.text(error) : "")
                            + "\n" + qsTr("A new draft can be rescued from its layers, without its history.")
        rescueDialog.open()
    }

    function rescueAndGoHome() {
        const copy = draftModel ? DraftManager.rescueDraft(draftModel) : null
        failAndGoHome(copy ? qsTr("“%1” was added to your drafts.").arg(copy.name)
                           : qsTr("Nothing could be rescued from this draft: it holds no layer pictures that can be read."))
    }

    // --- Leaving ---

    // Back to the drafts, asking first when there is unsaved work.
    function requestBack() {
        if (leaving)
            return
        if (waitingForBrushes) {
            pendingArgument = null
            goHome()
            return
        }
        if (opening) {
            leaveAfterLoad = true
            paintView.cancelCurrentProgress()
            return
        }
        if (!draftOpen) {
            releaseAndGoHome()
            return
        }
        if (saving) {
            leaveAfterSave = true
            return
        }
        // A canvas nobody worked on goes without a question; every change a
        // save keeps is asked about, also one that is no step of the history.
        const need = DraftPaintManager.needSave()
        if (need < 0)
            askKeepRepair(true)
        else if (need !== 0)
            leaveDialog.open()
        else
            closeDraftAndLeave()
    }

    function saveAndLeave() {
        leaveAfterSave = true
        if (!saving)
            save()
    }

    function discardAndLeave() {
        DraftPaintManager.discard()
        closeDraftAndLeave()
    }

    function closeDraftAndLeave() {
        if (leaving)
            return
        leaving = true
        DraftPaintManager.closeDraft()
    }

    // The draft is closed (or never opened): the canvas lets its engine
    // view go before the window goes.
    function releaseAndGoHome() {
        leaving = true
        // Without a canvas there is no engine view to let go.
        if (paintView === null) {
            goHome()
            return
        }
        paintView.releaseRenderNodeForWindowClose()
    }

    // Settings asked for a new start: the draft is left as going back leaves
    // it, asking first when there is unsaved work, and the program then
    // starts again instead of going home.
    property bool restartAfterLeave: false
    function restartAfterLeaving() {
        restartAfterLeave = true
        settingsWindow.close()
        requestBack()
    }

    function goHome() {
        DraftPaintManager.releasePaintView()
        if (restartAfterLeave) {
            FluRouter.exit(777)
            return
        }
        FluRouter.navigate("/", { refresh: true })
        allowClose = true
        window.close()
    }

    // --- Work on the draft ---

    function save() {
        if (!draftOpen || saving || leaving)
            return
        if (DraftPaintManager.needSave() < 0) {
            askKeepRepair(false)
            return
        }
        saving = true
        DraftPaintManager.saveDraft()
    }

    // A draft whose cloud sync is on goes up after each save.
    function syncAfterSave() {
        if (draftModel !== null && UserHelper.isLogin
                && CloudDraftImplManager.getCachedCloudDraft(draftModel.id, false) !== null)
            CloudDraftImplManager.saveLocalDraftToCloud(draftModel)
    }

    // The engine queues the step behind the input it has not handled yet:
    // a key pressed as a stroke ends undoes that stroke, though the history
    // shown here has not heard of it.
    function undo() {
        if (draftOpen)
            DraftPaintManager.undo()
    }

    function redo() {
        if (draftOpen)
            DraftPaintManager.redo()
    }

    function chooseTool(toolId) {
        if (!draftOpen)
            return
        if (currentToolId === 12 && toolId !== 12)
            DraftToolManager.endAssistLine(true)
        // Leaving for a tool of another kind of brush: the brush in use is
        // the one to come back to (the smudge and liquefy tools draw with
        // brushes of their own).
        const kindBefore = brushKindOfTool(currentToolId)
        if (kindBefore !== brushKindOfTool(toolId) && currentToolId !== 4 && currentToolId !== 11
                && BrushManager.currentBrush)
            BrushManager.setLastBrushId(kindBefore, BrushManager.currentBrush.id)
        // The lasso fill draws with the leaf brushes, the other tools with
        // the pens; the brush is taken before the switch, which then gives
        // it the tool's kind (the brush and eraser tools take their own).
        if (toolId === 13 && currentToolId !== 13)
            useToolBrush(4, BrushManager.lastBrushIdForLeaf())
        else if (currentToolId === 13 && toolId !== 13)
            useToolBrush(1, BrushManager.lastBrushIdForBrush())
        DraftPaintManager.setCurrentToolId(toolId, false)
        // Selection, transform and the guides work in a mode of their own.
        if (toolId === 9)
            DraftToolManager.beginSelectArea()
        else if (toolId === 15)
            DraftToolManager.beginDeform()
        else if (toolId === 12)
            DraftToolManager.beginAssistLine()
    }

    // The library's brush kind a tool draws with: the eraser its erasers,
    // the lasso fill the leaf brushes, every other tool the pens.
    function brushKindOfTool(toolId) {
        return toolId === 3 ? 2 : toolId === 13 ? 4 : 1
    }

    // Makes the library's brush of the id the current one, or the first
    // brush of the kind when the library no longer holds it.
    function useToolBrush(kind, id) {
        let brush = id.length > 0 ? BrushManager.getBrushById(id, kind) : null
        const packages = brush ? [] : BrushManager.getPackageListByType(kind)
        for (let i = 0; i < packages.length && !brush; ++i) {
            const list = packages[i].getBrushList(kind)
            if (list.length > 0)
                brush = list[0]
        }
        if (brush)
            BrushManager.setCurrentBrush(brush)
    }

    // Upright and fitted to the free part of the window.
    function resetView() {
        DraftPaintManager.uprightCanvas(false, false, false, true)
    }

    // What an action of the quick menu does.
    function runQuickAction(key) {
        switch (key) {
        case "undo": undo(); break
        case "redo": redo(); break
        case "save": save(); break
        case "hidePanels": panelsHidden = !panelsHidden; break
        case "resetView": resetView(); break
        case "flipHorizontal": DraftPaintManager.flipCanvas(true); break
        }
    }

    function beginCanvasSize() {
        if (!draftOpen || resizingCanvas)
            return
        canvasSizeBar.engineChanged(draftModel.canvasWidth, draftModel.canvasHeight, false, false)
        resizingCanvas = true
        DraftPaintManager.beginChangeCanvas()
    }

    function chooseExport(format) {
        exportDialog.format = format
        const base = draftModel && draftModel.name.length > 0 ? draftModel.name : qsTr("Canvas")
        // A sequence is a folder of numbered pictures.
        exportDialog.fileName = format === "FRAMES" ? base + "-" + qsTr("frames") : base + "." + exportDialog.suffix()
        exportDialog.open()
    }

    // Turns the frame strip of a still draft on or off; on, the draft is
    // made of frames from then on.
    function setFrameList(open) {
        if (!draftOpen || animDraft || paintView === null || frameListOpen === open)
            return
        paintView.setMakeVideoOpened(open)
        frameListOpen = open
    }

    // The formats written as pictures of a chosen size.
    function scalableExport(format) {
        return format === "PNG" || format === "JPG" || format === "TIFF"
    }

    // Exports the canvas as format into the local file path.
    function exportTo(path, format) {
        if (!draftOpen || exporting)
            return
        exporting = true
        exportCancelAsked = false
        exportWatch.started = false
        progressPercent = -1
        progressText = ""
        // The animation formats of a draft that has frames go through the
        // frame exports; a still draft asks the engine like any format.
        if (format === "GIF" && animationExport)
            DraftPaintManager.exportAsGif(path, gifChoice.highQuality, gifChoice.dither, false, gifChoice.playOnce,
                                          gifChoice.watermark)
        else if (format === "FRAMES")
            DraftPaintManager.exportAsFrames(path, 1)
        else if ((format === "MP4" || format === "MOV") && animationExport)
            DraftPaintManager.exportAsMp4(path, false, format === "MOV" ? 1 : 0)
        else
            DraftPaintManager.exportAs(path, format, scalableExport(format) ? exportScale : 1.0)
        exportWatch.restart()
    }

    // Puts the previewed text on the canvas as a picture of its own; the
    // transform tool then moves and scales it until it is applied or
    // cancelled, and the applied text is one step of the history.
    function placeText() {
        if (!textToolOpen)
            return
        const path = textPreview.getImagePath()
        toolOptions.deformToNewLayer = true
        if (path.length === 0 || !DraftToolManager.importImage(path, true)) {
            toolOptions.deformToNewLayer = false
            toast.show(qsTr("There is no text to place."))
            return
        }
        textPanel.item.clear()
        DraftPaintManager.setCurrentToolId(15, false)
    }

    // Places the picture of a local file on the canvas; false when it
    // cannot be read.
    function importFile(path) {
        if (!draftOpen)
            return false
        if (DraftToolManager.importImage(path, false))
            return true
        messageDialog.show(qsTr("This picture cannot be read:") + "\n" + path, false)
        return false
    }

    // Ctrl+V places the copied picture on the canvas; without one the key
    // is left to whatever else takes it.
    function pasteClipboardImage() {
        if (!draftOpen || DraftToolManager.clipboardImageSize.width <= 0)
            return false
        if (!DraftToolManager.importClipboardImage())
            toast.show(qsTr("The copied picture cannot be read."))
        return true
    }

    // A dropped picture is about to be placed: like a placed text, it goes
    // onto a layer of its own with the transform tool, which moves and
    // scales it until it is applied or cancelled. The window takes the keys
    // (the drop may have come from another program) and the canvas takes
    // them from any panel. The tool changes once the canvas has the picture:
    // it takes none while the transform tool is already in use.
    function prepareForPlacedImage() {
        window.requestActivate()
        canvasOffers.withdraw()
        if (paintView !== null)
            paintView.forceActiveFocus()
        toolOptions.deformToNewLayer = true
        placingDrop = true
        Qt.callLater(placeDroppedImage)
    }

    function placeDroppedImage() {
        if (!placingDrop)
            return
        placingDrop = false
        DraftPaintManager.setCurrentToolId(15, false)
    }

    function dropFailed(error) {
        if (placingDrop) {
            placingDrop = false
            toolOptions.deformToNewLayer = false
        }
        toast.show(dropFailureText(error))
    }

    // A colour dragged from a swatch fills the canvas at the drop: as fore
    // or back colour as its side says, after which the colours and the side
    // in use are what they were.
    function fillWithDroppedColour(colourData, x, y) {
        if (!draftOpen || paintView === null)
            return
        const fore = colourData.startsWith("fore:")
        const hex = colourData.substring(5).trim()
        if (!/^#[0-9a-fA-F]{6}$/.test(hex))
            return
        const dropped = 0xFF000000 | parseInt(hex.substring(1), 16)
        const before = { colour: PaintCommonManager.getColor(fore), useFore: PaintCommonManager.getUseForeColor() }
        PaintCommonManager.setColor(fore, dropped)
        PaintCommonManager.setUseForeColor(fore)
        // The fill reads the colour when the canvas runs it, later.
        paintView.fillAtPosition(x, y, function() {
            PaintCommonManager.setColor(fore, before.colour)
            PaintCommonManager.setUseForeColor(before.useFore)
        })
    }

    function dropFailureText(error) {
        switch (error) {
        case DrawImageDropArea.InvalidUrl: return QT_TRANSLATE_NOOP("OrvTexts", "无法识别拖入的图片地址")
        case DrawImageDropArea.DownloadFailed: return QT_TRANSLATE_NOOP("OrvTexts", "网络图片下载失败")
        case DrawImageDropArea.DownloadTimedOut: return QT_TRANSLATE_NOOP("OrvTexts", "网络图片下载超时")
        case DrawImageDropArea.ImageTooLarge: return QT_TRANSLATE_NOOP("OrvTexts", "图片过大，无法导入")
        case DrawImageDropArea.DecodeFailed: return QT_TRANSLATE_NOOP("OrvTexts", "图片格式无效或无法解码")
        default: return QT_TRANSLATE_NOOP("OrvTexts", "图片导入失败")
        }
    }

    function openFilter(name) {
        if (!draftOpen)
            return
        if (!filterPanel.open(name))
            toast.show(qsTr("This filter cannot be used on the current layer."))
    }

    function localPath(url) {
        const text = url.toString()
        return text.startsWith("file://") ? decodeURIComponent(text.substring(7)) : text
    }

    Component.onCompleted: {
        if (keys !== null)
            keys.registerListener(window)
        openFromArgument(argument)
        const damagedKeys = ShortcutStore.takeUntoldDamagedFiles()
        if (damagedKeys.length > 0)
            toast.show(ShortcutTexts.damaged(damagedKeys))
    }
    Component.onDestruction: {
        if (keys !== null)
            keys.unregisterListener(window)
        if (typeof AppInfo !== "undefined" && AppInfo !== null)
            AppInfo.setHangDumpEnabled(false)
        AnimationManager.release()
    }
    onInitArgument: (arg) => openFromArgument(arg)
    onClosing: (close) => {
        if (allowClose)
            return
        close.accepted = false
        requestBack()
    }
    // A hang while this window is in use leaves a report.
    onActiveChanged: {
        if (typeof AppInfo !== "undefined" && AppInfo !== null)
            AppInfo.setHangDumpEnabled(active)
    }

    // A recording that gave no sound says so; one that did shows as a clip.
    Connections {
        target: AnimTrackManager
        function onRecordFailed() { toast.show(qsTr("Nothing was recorded: the recording was too short or no microphone answered.")) }
    }
    Connections {
        target: AnimationManager
        function onRecordFailed() { toast.show(qsTr("Nothing was recorded: the recording was too short or no microphone answered.")) }
    }

    Connections {
        target: KitTheme
        function onDarkChanged() {
            if (window.draftOpen)
                DraftPaintManager.setTheme(KitTheme.dark ? 0 : 1)
        }
    }

    Item {
        id: stage
        anchors.fill: parent
        // The canvas starts its engine view when it is first drawn, which the
        // engine refuses until the brush library has loaded.
        // The canvas shows in, and is fitted to, the part of the window that
        // the bars, the tool bar, the panel column and a docked timeline or
        // frame strip leave free; with the panels hidden it takes the rest too.
        Loader {
            id: canvasLoader
            objectName: "canvasLoader"
            anchors.fill: parent
            anchors.topMargin: topBar.height
            anchors.leftMargin: overlay.visible ? toolBar.x + toolBar.width + KitTheme.unit * 2 : 0
            anchors.rightMargin: overlay.visible ? parent.width - panelColumn.x + KitTheme.unit * 2 : 0
            anchors.bottomMargin: overlay.visible ? Math.max(timelineLoader.height, frameStripLoader.height) : 0
            active: window.brushesReady
            // The middle button, a pen's second barrel button, opens the
            // quick menu where it was pressed: the canvas takes only the
            // other two.
            TapHandler {
                acceptedButtons: Qt.MiddleButton
                acceptedDevices: PointerDevice.Mouse | PointerDevice.Stylus
                enabled: window.draftOpen && !window.painting
                onTapped: (point) => quickMenu.openAt(canvasLoader.mapToItem(null, point.position))
            }
            onLoaded: {
                DraftPaintManager.initPaintView(item)
                if (window.pendingArgument !== null) {
                    const arg = window.pendingArgument
                    window.pendingArgument = null
                    window.openFromArgument(arg)
                }
            }
            sourceComponent: Component {
                OrvPaintView {
                    objectName: "paintView"
                    canvasScale: 1.0
                    shakeFix: 0.0

                    // Input thinning follows the zoom the engine reports.
                    onScrollChanged: (scale, angle, hratio, x, vratio, y, scaleMin, scaleMax) => {
                        if (scale > 0)
                            canvasScale = scale
                    }

                    onLoadDraftCompleted: (success, error, canRescue, hasUnsavedData, canRebuild) => {
                        if (window.leaveAfterLoad && !success) {
                            window.opening = false
                            window.releaseAndGoHome()
                            return
                        }
                        window.waitingText = ""
                        const repairAsked = window.repairOnOpen
                        window.repairOnOpen = false
                        if (repairAsked && success) {
                            // Opened: the repair shows its own waiting.
                            window.loadFinished(success, error)
                            DraftPaintManager.fixOrvDraft()
                        } else if (repairAsked && canRebuild) {
                            window.repairFailedDraft()
                        } else if (!success && canRebuild) {
                            window.offerRepair(error)
                        } else if (!success && canRescue) {
                            window.offerRescue(error)
                        } else {
                            window.loadFinished(success, error)
                        }
                    }
                    onShowRenderError: (msg, showDriverUpgrade) => {
                        window.opening = false
                        window.draftOpen = false
                        window.failAndGoHome(msg)
                    }
                    onLayoutEnableChanged: (brush, size, opacity, flow, layers, anim) => {
                        window.toolAllows = { brush: brush, size: size, opacity: opacity, flow: flow,
                                              layers: layers, anim: anim }
                    }
                    onSelectContentChanged: (hasContent) => toolOptions.selectionHasContent = hasContent
                    onMirrorLockChanged: (lockMirror) => canvasOffers.mirrorLocked = lockMirror
                    onAssistLineLockChanged: (lockAssist) => canvasOffers.guideLocked = lockAssist
                    onShowResetAssistLineRotationView: (x, y) => canvasOffers.offerRotationReset(x, y)
                    onShowActiveLayers: (pos, layers) => canvasOffers.offerLayers(pos, layers)
                    // Two fingers tapped undo, three redo.
                    onDoubleTapClicked: window.undo()
                    onTripleTapClicked: window.redo()
                    onUndoRedoStateChanged: (canUndo, canRedo) => {
                        window.canUndo = canUndo
                        window.canRedo = canRedo
                    }
                    onToolIdChanged: (toolId) => {
                        // The engine took the tool's own brush as it switched:
                        // the brush panel shows and sizes that one, among the
                        // brushes of its kind.
                        if (window.brushKindOfTool(toolId) !== window.brushKindOfTool(window.currentToolId))
                            BrushManager.refreshCurrentBrush()
                        window.currentToolId = toolId
                        canvasOffers.withdraw()
                    }
                    // A stroke takes the keys back from any field of a panel, so the
                    // canvas shortcuts (undo, tools) act on the canvas again.
                    // An offer over the canvas is taken back by the next stroke.
                    onPaintingChanged: {
                        if (!painting)
                            return
                        forceActiveFocus()
                        canvasOffers.withdraw()
                    }
                    onDraftSaveOver: (ok, errorMsg) => {
                        window.saving = false
                        window.waitingText = ""
                        if (ok)
                            window.followOpenDraft()
                        if (ok)
                            window.syncAfterSave()
                        if (ok && window.leaveAfterSave) {
                            window.leaveAfterSave = false
                            window.closeDraftAndLeave()
                            return
                        }
                        window.leaveAfterSave = false
                    }
                    onCloseOver: {
                        window.waitingText = ""
                        window.releaseAndGoHome()
                    }
                    onRenderNodeReleasedForWindowClose: window.goHome()
                    onShowNewInfo: (msg) => {
                        // A close the engine refused gives the canvas back.
                        if (window.leaving && !window.allowClose) {
                            window.leaving = false
                            enabled = true
                        }
                        // A repair's result written as a new draft is told
                        // by a notice: the window follows it from there.
                        window.followOpenDraft()
                        toast.show(msg)
                    }
                    onShowNewAlert: (msg) => {
                        // A repair of a draft that did not open ended before
                        // it showed anything: nothing is open to stay on.
                        const nothingOpen = window.opening && !window.draftOpen
                        if (nothingOpen)
                            window.opening = false
                        messageDialog.show(msg, nothingOpen)
                    }
                    onShowNewConfirm: (msg, ok, cancel) => confirmDialog.ask(msg, ok, cancel)
                    // A new wait starts without the progress of the one before.
                    onShowNewWaiting: (msg) => {
                        window.waitingText = msg
                        if (!window.opening && !window.exporting)
                            window.progressPercent = -1
                    }
                    onCloseWaiting: {
                        window.waitingText = ""
                        if (!window.opening && !window.exporting)
                            window.progressPercent = -1
                    }
                    onDraftProgress: (percent, msg) => {
                        window.progressPercent = percent
                        window.progressText = msg
                    }
                    onExportStart: (format, path) => exportWatch.started = true
                    onExportCompleted: (ok, error, format, path) => {
                        window.exporting = false
                        window.waitingText = ""
                        exportWatch.stop()
                        window.progressPercent = -1
                        if (publishPanel.exportFinished(ok, error, path))
                            return
                        const cancelled = window.exportCancelAsked
                        window.exportCancelAsked = false
                        if (ok)
                            exportNotice.show(path)
                        else if (cancelled)
                            toast.show(qsTr("The export was cancelled."))
                        else
                            messageDialog.show(error.length > 0 ? error : qsTr("The export failed."), false)
                    }
                    onChangeCanvas: (w, h, keepRatio, align) => canvasSizeBar.engineChanged(w, h, keepRatio, align)
                    onStylusPressureUnavailable: toast.show(qsTr("The pen reports no pressure. Check the tablet setting."))
                    onShowSnapshot: snapshotLayer.visible = true
                    onHideSnapshot: snapshotLayer.visible = false
                }
            }
        }

        DisplaySurfaceWatch { host: window }

        DrawResourceCheck {
            id: resourceCheck
            watching: window.draftOpen && !window.leaving
            onLowMemory: (advice) => messageDialog.show(advice, false)
        }

        DrawCanvasOffers {
            id: canvasOffers
            objectName: "canvasOffers"
            anchors.fill: canvasLoader
            // Over the panels' layer, whose empty middle lies on the canvas too.
            z: 1
            visible: window.draftOpen && !window.painting && !window.panelsHidden
            onMirrorOffAsked: {
                toolOptions.mirrorType = 0
                toolOptions.sendMirror()
            }
        }

        DrawSnapshotLayer {
            id: snapshotLayer
            anchors.fill: parent
            z: 100
        }

        // Pictures, web pictures, colours and brush files dropped on the
        // canvas, from other programs or from the colour swatches; over
        // everything else that lies on the canvas.
        DrawImageDropArea {
            id: dropArea
            objectName: "dropArea"
            anchors.fill: canvasLoader
            z: 200
            enabled: window.draftOpen && !window.busy
            onBrushFilesDropped: (files) => brushPanel.importBrushPaths(files)
            onImageImporting: window.prepareForPlacedImage()
            onColorDropped: (colorData, x, y) => {
                const at = mapToItem(window.paintView, x, y)
                window.fillWithDroppedColour(colorData, at.x, at.y)
            }
            onImportFailed: (error) => window.dropFailed(error)
        }

        // The text tool's typed text over the canvas, at the canvas's scale,
        // where it is placed: in the middle of the canvas's own part of the
        // window, where the canvas is fitted, not of the whole window.
        OrvTextPreview {
            id: textPreview
            objectName: "textPreview"
            anchors.fill: canvasLoader
            visible: window.textToolOpen
            canvasScale: window.paintView !== null ? window.paintView.canvasScale : 1.0
            canvasWidth: window.draftModel ? window.draftModel.canvasWidth : 0
            canvasHeight: window.draftModel ? window.draftModel.canvasHeight : 0
        }

        DrawTopBar {
            id: topBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            title: window.title
            ready: window.draftOpen && !window.leaving
            canUndo: window.canUndo
            canRedo: window.canRedo
            panelsHidden: window.panelsHidden
            animationExport: window.animationExport
            framesAvailable: window.draftOpen && !window.animDraft
            framesOpen: window.frameListOpen
            filters: filterPanel.filters
            enabled: !window.painting
            onBackRequested: window.requestBack()
            onUndoRequested: window.undo()
            onRedoRequested: window.redo()
            onSaveRequested: window.save()
            onSaveAndCloseRequested: window.saveAndLeave()
            onExportRequested: (format) => window.chooseExport(format)
            onPublishRequested: publishPanel.open()
            onImportRequested: importDialog.open()
            onFlipRequested: (horizontal) => DraftPaintManager.flipCanvas(horizontal)
            onResizeRequested: window.beginCanvasSize()
            onResetViewRequested: window.resetView()
            onFilterRequested: (name) => window.openFilter(name)
            onSettingsRequested: settingsWindow.show()
            onHidePanelsToggled: window.panelsHidden = !window.panelsHidden
            onFramesToggled: window.setFrameList(!window.frameListOpen)
            onRepairRequested: repairDialog.open()
        }

        // Bars and panels over the canvas; none takes input while a stroke
        // runs, so a pen passing over them keeps drawing.
        Item {
            id: overlay
            anchors.fill: parent
            anchors.topMargin: topBar.height
            enabled: !window.painting && !(window.paintView !== null && window.paintView.colorPacking)
            visible: !window.panelsHidden

            DrawToolBar {
                id: toolBar
                objectName: "toolBar"
                x: KitTheme.unit * 2
                y: KitTheme.unit * 2
                enabled: window.draftOpen && !window.resizingCanvas
                // The pen's eraser end erases whatever tool is chosen: the bar
                // shows the eraser from that end's press until the tip's next one.
                currentToolId: window.paintView !== null && window.paintView.stylusEraser ? 3 : window.currentToolId
                onToolChosen: (toolId) => window.chooseTool(toolId)
                onRefused: (message) => messageDialog.show(message, false)
            }

            DrawToolOptions {
                id: toolOptions
                objectName: "toolOptions"
                anchors.left: toolBar.right
                anchors.leftMargin: KitTheme.unit * 2
                y: KitTheme.unit * 2
                width: Math.min(implicitWidth, panelColumn.x - x - KitTheme.unit * 2)
                clip: true
                toolId: window.draftOpen && !window.resizingCanvas ? window.currentToolId : -1
            }

            // Built the first time the text tool opens (its font list is
            // long), then kept, with what was typed and how it was set.
            Loader {
                id: textPanel
                anchors.left: toolBar.right
                anchors.leftMargin: KitTheme.unit * 2
                y: KitTheme.unit * 2
                width: Math.min(implicitWidth, panelColumn.x - x - KitTheme.unit * 2)
                active: false
                sourceComponent: DrawTextPanel {
                    objectName: "textPanel"
                    visible: window.textToolOpen && !window.resizingCanvas
                    preview: textPreview
                    paintView: window.paintView
                    onPlaceRequested: window.placeText()
                }
                Connections {
                    target: window
                    function onTextToolOpenChanged() {
                        if (window.textToolOpen)
                            textPanel.active = true
                    }
                }
            }

            // The timeline of an animation draft, or the frame strip of a
            // still draft being made into a GIF, docked under the canvas.
            Loader {
                id: timelineLoader
                objectName: "timelineLoader"
                anchors.left: parent.left
                anchors.right: panelColumn.left
                anchors.rightMargin: KitTheme.unit * 2
                anchors.bottom: parent.bottom
                height: item ? item.implicitHeight : 0
                active: window.draftOpen && window.animDraft && !window.leaving
                enabled: window.toolAllows.anim
                sourceComponent: TimelinePanel { onNotice: (text) => toast.show(text) }
            }
            Loader {
                id: frameStripLoader
                objectName: "frameStripLoader"
                anchors.left: parent.left
                anchors.right: panelColumn.left
                anchors.rightMargin: KitTheme.unit * 2
                anchors.bottom: parent.bottom
                height: item ? item.implicitHeight : 0
                active: window.draftOpen && window.frameListOpen && !window.leaving
                sourceComponent: FrameStripPanel {}
            }

            // The right column: the brushes, the colours, the navigator and the
            // reference images in a part that scrolls when the window is short,
            // and the layers below them, which keep room for their list at
            // every window size.
            Item {
                id: panelColumn
                objectName: "panelColumn"
                anchors.right: parent.right
                anchors.rightMargin: KitTheme.unit * 2
                anchors.top: parent.top
                anchors.topMargin: KitTheme.unit * 2
                anchors.bottom: parent.bottom
                anchors.bottomMargin: KitTheme.unit * 2
                width: KitTheme.unit * 72
                // The layer section's header, its blend, opacity and
                // background rows and the buttons at its foot (about 60
                // units), and three rows of the list.
                readonly property real layersLeastHeight: KitTheme.unit * 96

                Flickable {
                    id: upperPanels
                    objectName: "upperPanels"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: Math.min(contentHeight, parent.height - KitTheme.unit * 2
                                     - (layerSection.expanded ? panelColumn.layersLeastHeight : layerSection.implicitHeight))
                    contentHeight: panels.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    // Shown whenever the panels are taller than their place, so
                    // the person sees there is more below.
                    ScrollBar.vertical: ScrollBar {
                        objectName: "panelColumnScrollBar"
                        policy: upperPanels.contentHeight > upperPanels.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }

                    Column {
                        id: panels
                        width: upperPanels.width
                        spacing: KitTheme.unit * 2

                        DrawPanelSection {
                            objectName: "brushSection"
                            width: parent.width
                            title: qsTr("Brushes")
                            iconName: "brush-settings"
                            BrushPanel {
                                id: brushPanel
                                width: parent.width
                                height: implicitHeight
                                brushAllowed: window.toolAllows.brush
                                sizeAllowed: window.toolAllows.size
                                opacityAllowed: window.toolAllows.opacity
                                brushType: window.brushKindOfTool(window.currentToolId)
                                leaf: window.currentToolId === 13
                                onReport: (message, details, failed) => {
                                    if (failed || details.length > 0)
                                        messageDialog.show(details.length > 0 ? message + "\n" + details : message, false)
                                    else
                                        toast.show(message)
                                }
                            }
                        }
                        DrawPanelSection {
                            objectName: "colourSection"
                            width: parent.width
                            title: qsTr("Colour")
                            iconName: "colour-panel"
                            ColourPanel { width: parent.width; height: implicitHeight }
                        }
                        DrawPanelSection {
                            objectName: "navigatorSection"
                            width: parent.width
                            title: qsTr("Navigator")
                            iconName: "navigator"
                            expanded: false
                            NavigatorPanel { width: parent.width; height: implicitHeight }
                        }
                        DrawPanelSection {
                            objectName: "referenceSection"
                            width: parent.width
                            title: qsTr("Reference images")
                            iconName: "reference"
                            expanded: false
                            ReferencePanel { width: parent.width; height: implicitHeight }
                        }
                    }
                }

                DrawPanelSection {
                    id: layerSection
                    objectName: "layerSection"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: upperPanels.bottom
                    anchors.topMargin: KitTheme.unit * 2
                    height: expanded ? parent.height - y : implicitHeight
                    title: qsTr("Layers")
                    iconName: "layers"
                    LayerPanel {
                        width: parent.width
                        height: layerSection.height - KitTheme.unit * 8
                        enabled: window.toolAllows.layers
                        opening: !window.draftOpen && !window.leaving
                        soundChosen: timelineLoader.item ? timelineLoader.item.soundChosen : false
                    }
                }
            }

            // The wheel over the panels moves the list under the pointer while
            // that list can still go the wheel's way, else the column; so a
            // list in view scrolls both ways without the column pushing it
            // out of sight. Other wheel takers (a picker) never keep it from
            // the column.
            Item {
                id: panelColumnWheel
                objectName: "panelColumnWheel"
                anchors.fill: panelColumn
                visible: panelColumn.visible

                // The innermost list under the point (in this item) that can
                // still move by step (positive: towards its start); null when
                // none can.
                function listToMove(x, y, step) {
                    let item = panelColumn
                    let at = mapToItem(panelColumn, x, y)
                    let found = null
                    for (;;) {
                        const child = item.childAt(at.x, at.y)
                        if (child === null)
                            break
                        at = item.mapToItem(child, at.x, at.y)
                        item = child
                        if (item instanceof Flickable && item.contentHeight > item.height
                                && (step > 0 ? !item.atYBeginning : !item.atYEnd))
                            found = item
                    }
                    return found
                }

                // Moves the flickable by step, inside its ends; false when
                // it is at the end already.
                function moveBy(flickable, start, end, step) {
                    const target = Math.max(start, Math.min(end, flickable.contentY - step))
                    if (target === flickable.contentY)
                        return false
                    flickable.contentY = target
                    return true
                }

                WheelHandler {
                    target: null
                    orientation: Qt.Vertical
                    onWheel: (event) => {
                        const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y
                                                              : event.angleDelta.y / 120 * KitTheme.unit * 20
                        if (step === 0)
                            return
                        // The upper part of the column is such a list too.
                        const list = panelColumnWheel.listToMove(point.position.x, point.position.y, step)
                        if (list === null) {
                            event.accepted = false
                            return
                        }
                        const start = list.originY - list.topMargin
                        const end = list.originY + list.contentHeight + list.bottomMargin - list.height
                        panelColumnWheel.moveBy(list, start, Math.max(start, end), step)
                    }
                }
            }
        }

        DrawCanvasSizeBar {
            id: canvasSizeBar
            objectName: "canvasSizeBar"
            visible: window.resizingCanvas
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: KitTheme.unit * 6
            onFinished: window.resizingCanvas = false
        }

        FilterPanel {
            id: filterPanel
            objectName: "filterPanel"
            paintView: window.canvas
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: KitTheme.unit * 6
        }

        // Long work: a card that leaves the canvas and the bars usable.
        Rectangle {
            id: busyCard
            objectName: "busyCard"
            visible: window.busy
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: topBar.height + KitTheme.unit * 4
            width: KitTheme.unit * 90
            height: busyColumn.implicitHeight + KitTheme.unit * 6
            radius: KitTheme.radius * 2
            color: KitTheme.surfaceColor
            border.width: 1
            border.color: KitTheme.dividerColor

            Column {
                id: busyColumn
                anchors.centerIn: parent
                width: parent.width - KitTheme.unit * 6
                spacing: KitTheme.unit * 2

                Row {
                    width: parent.width
                    spacing: KitTheme.unit * 3
                    BusyIndicator {
                        id: busyIndicator
                        objectName: "busyIndicator"
                        running: window.busy
                        width: KitTheme.unit * 8
                        height: width
                    }
                    KitText {
                        objectName: "busyText"
                        width: parent.width - busyIndicator.width - cancelButton.width - KitTheme.unit * 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: window.progressText.length > 0 && window.showsProgress
                              ? Shown.text(window.progressText)
                              : window.waitingForBrushes ? qsTr("Loading the brushes…")
                              : window.opening && window.repairingOpening ? qsTr("Repairing the draft…")
                              : window.opening ? qsTr("Opening the draft…")
                              : window.saving ? qsTr("Saving…")
                              : window.exporting ? qsTr("Exporting…")
                              : window.leaving ? qsTr("Closing the draft…")
                              : Shown.text(window.waitingText)
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                    KitButton {
                        id: cancelButton
                        objectName: "busyCancelButton"
                        visible: (window.opening || window.exporting) && !window.leaving
                        width: visible ? implicitWidth : 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Cancel")
                        onClicked: {
                            if (window.paintView === null)
                                return
                            if (window.exporting)
                                window.exportCancelAsked = true
                            window.paintView.cancelCurrentProgress()
                        }
                    }
                }
                ProgressBar {
                    id: progressBar
                    objectName: "progressBar"
                    width: parent.width
                    visible: window.showsProgress || window.waitingForBrushes
                    from: 0
                    to: 100
                    value: Math.max(0, window.progressPercent)
                    indeterminate: window.progressPercent < 0 || window.waitingForBrushes
                }
            }
        }

        DrawQuickMenu {
            id: quickMenu
            tools: toolBar.tools
            currentToolId: toolBar.currentToolId
            onActionChosen: (key) => window.runQuickAction(key)
            onToolChosen: (toolId) => window.chooseTool(toolId)
            onRefused: (message) => messageDialog.show(message, false)
        }

        // The gradient tool's stop editor and removal offer.
        DrawGradientStops {
            anchors.fill: parent
            paintView: window.paintView
        }

        // Short notes of the engine.
        Rectangle {
            id: toast
            objectName: "toast"
            property string text
            function show(message) {
                if (!message || message.length === 0)
                    return
                text = Shown.text(message)
                visible = true
                toastTimer.restart()
            }
            visible: false
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: KitTheme.unit * 8
            width: Math.min(toastText.implicitWidth + KitTheme.unit * 8, parent.width - KitTheme.unit * 16)
            height: toastText.implicitHeight + KitTheme.unit * 4
            radius: height / 2
            color: KitTheme.appBarColor
            border.width: 1
            border.color: KitTheme.dividerColor
            KitText {
                id: toastText
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - KitTheme.unit * 8)
                text: toast.text
                horizontalAlignment: Text.AlignHCenter
            }
            Timer {
                id: toastTimer
                interval: 2500
                onTriggered: toast.visible = false
            }
        }

        KitExportNotice {
            id: exportNotice
            objectName: "exportNotice"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: KitTheme.unit * 8
        }

        // Raised by the hang watchdog once the window stopped answering for a
        // while: the work may be at risk, so the painter is asked to save.
        Rectangle {
            id: drawTips
            objectName: "drawTips"
            readonly property bool wanted: typeof AppInfo !== "undefined" && AppInfo !== null && AppInfo.showDrawTips
            visible: wanted
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: busyCard.visible ? busyCard.bottom : topBar.bottom
            anchors.topMargin: KitTheme.unit * 4
            width: Math.min(tipsRow.implicitWidth + KitTheme.unit * 8, parent.width - KitTheme.unit * 16)
            height: tipsRow.implicitHeight + KitTheme.unit * 4
            radius: KitTheme.radius * 2
            color: KitTheme.surfaceColor
            border.width: 2
            border.color: KitTheme.warningColor

            Row {
                id: tipsRow
                anchors.centerIn: parent
                spacing: KitTheme.unit * 3
                KitText {
                    objectName: "drawTipsText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, drawTips.parent.width - KitTheme.unit * 80)
                    wrapMode: Text.WordWrap
                    text: qsTr("Orvina stopped responding for a while. Save your work now to keep it safe.")
                }
                KitButton {
                    objectName: "drawTipsNever"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Don't show again")
                    onClicked: {
                        AppInfo.drawTipsBlocked = true
                        AppInfo.showDrawTips = false
                    }
                }
                KitButton {
                    objectName: "drawTipsClose"
                    anchors.verticalCenter: parent.verticalCenter
                    highlighted: true
                    text: qsTr("Close")
                    onClicked: AppInfo.showDrawTips = false
                }
            }
        }

        PublishPanel {
            id: publishPanel
            draftModel: window.draftModel
            canVideo: window.animationExport
        }

        DrawMessageDialog {
            id: messageDialog
            objectName: "messageDialog"
            // Whether closing the message goes back to the drafts.
            property bool goHomeAfter: false
            // What a full disk made fail is told in one line, the latest
            // report's, whichever part of the program found it; the line
            // goes once the disk has room again.
            property string diskLine: ""
            property var otherLines: []
            function show(message, goHome) {
                message = Shown.text(message)
                if (!visible) {
                    diskLine = ""
                    otherLines = []
                }
                if (resourceCheck.diskFull())
                    diskLine = message
                else if (otherLines.indexOf(message) < 0)
                    otherLines = otherLines.concat([message])
                showLines()
                goHomeAfter = goHomeAfter || goHome
                open()
            }
            function showLines() {
                text = (diskLine.length > 0 ? [diskLine] : []).concat(otherLines).join("\n")
            }
            function roomAgain() {
                diskLine = ""
                if (otherLines.length === 0)
                    close()
                else
                    showLines()
            }
            acceptText: qsTr("OK")
            acceptName: "messageOk"
            Timer {
                interval: 1000
                repeat: true
                running: messageDialog.visible && messageDialog.diskLine.length > 0
                onTriggered: if (!resourceCheck.diskFull()) messageDialog.roomAgain()
            }
            onClosed: {
                text = ""
                diskLine = ""
                otherLines = []
                if (goHomeAfter) {
                    goHomeAfter = false
                    window.releaseAndGoHome()
                }
            }
        }

        DrawMessageDialog {
            id: leaveDialog
            objectName: "leaveDialog"
            text: qsTr("Save the changes to this draft before going back?")
            acceptText: qsTr("Save")
            acceptName: "leaveSave"
            discardText: qsTr("Don't save")
            discardName: "leaveDiscard"
            rejectText: qsTr("Cancel")
            rejectName: "leaveCancel"
            onRejected: window.restartAfterLeave = false
            onAccepted: window.saveAndLeave()
            onDiscarded: window.discardAndLeave()
        }

        DrawMessageDialog {
            id: repairKeepDialog
            objectName: "repairKeepDialog"
            // The question came from going back: the window goes after the answer.
            property bool leavingAfter: false
            text: qsTr("The repair stopped short, so this draft was not changed. What the canvas shows can be kept as a new draft beside it.")
            acceptText: qsTr("Keep as a new draft")
            acceptName: "repairKeepCopy"
            discardText: qsTr("Leave")
            discardName: "repairKeepLeave"
            rejectText: qsTr("Cancel")
            rejectName: "repairKeepCancel"
            onRejected: window.restartAfterLeave = false
            // The engine keeps what the canvas shows as a new draft; its save
            // report ends the wait (and, when going back, leaves).
            onAccepted: {
                window.leaveAfterSave = leavingAfter
                window.saving = true
                DraftPaintManager.saveDraft()
            }
            onDiscarded: window.closeDraftAndLeave()
        }

        DrawMessageDialog {
            id: repairOfferDialog
            objectName: "repairOfferDialog"
            property bool answered: false
            acceptText: qsTr("Repair into a new draft")
            acceptName: "repairOfferAccept"
            rejectText: qsTr("Go back")
            rejectName: "repairOfferCancel"
            onAccepted: {
                answered = true
                window.repairFailedDraft()
            }
            // A dialog closes before it reports its answer: wait for it.
            onClosed: Qt.callLater(function() {
                if (repairOfferDialog.answered)
                    return
                repairOfferDialog.answered = true
                window.releaseAndGoHome()
            })
        }

        DrawMessageDialog {
            id: repairDialog
            objectName: "repairDialog"
            text: qsTr("Repair this draft? Its layers are drawn again from its recorded painting process, which can take a while.")
            acceptText: qsTr("Repair")
            acceptName: "repairAccept"
            rejectText: qsTr("Cancel")
            rejectName: "repairCancel"
            onAccepted: DraftPaintManager.fixOrvDraft()
        }

        KitFileDialog {
            id: exportDialog
            objectName: "exportDialog"
            property string format: "PNG"
            function suffix() { return format === "JPG" ? "jpg" : format === "FRAMES" ? "" : format.toLowerCase() }
            title: format === "ORV" ? qsTr("Export the draft package")
                 : format === "FRAMES" ? qsTr("Export the frames into a new folder") : qsTr("Export")
            fileMode: KitFileDialog.SaveFile
            acceptLabel: qsTr("Export")
            defaultSuffix: suffix()
            nameFilters: [format === "FRAMES" ? qsTr("Folder of numbered PNG pictures (*)")
                          : (format === "ORV" ? qsTr("Draft package") : format) + " (*." + suffix() + ")"]
            options: window.scalableExport(format) ? exportScaleChoice
                   : format === "GIF" && window.animationExport ? gifExportChoices : null
            onAccepted: window.exportTo(window.localPath(selectedFile), format)
        }

        Component {
            id: gifExportChoices
            GifExportChoices {
                choice: window.gifChoice
            }
        }

        // The picture size of a PNG, JPG or TIFF export, with the pixels it gives.
        Component {
            id: exportScaleChoice
            RowLayout {
                id: scaleRow
                spacing: KitTheme.unit * 3
                readonly property var scales: [0.25, 0.5, 1.0, 2.0]
                Text {
                    text: qsTr("Size")
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.fontPixelSize - 1
                }
                KitComboBox {
                    id: scaleBox
                    objectName: "exportScale"
                    Layout.fillWidth: true
                    font.pixelSize: KitTheme.fontPixelSize - 1
                    model: scaleRow.scales.map(function(f) {
                        const w = window.draftModel ? Math.floor(window.draftModel.canvasWidth * f) : 0
                        const h = window.draftModel ? Math.floor(window.draftModel.canvasHeight * f) : 0
                        return qsTr("%1% (%2 × %3 px)").arg(Math.round(f * 100)).arg(w).arg(h)
                    })
                    // Set once the list is there: a new list puts the choice back to its first row.
                    onModelChanged: currentIndex = Math.max(0, scaleRow.scales.indexOf(window.exportScale))
                    Component.onCompleted: currentIndex = Math.max(0, scaleRow.scales.indexOf(window.exportScale))
                    onActivated: (index) => window.exportScale = scaleRow.scales[index]
                }
            }
        }

        KitFileDialog {
            id: importDialog
            objectName: "importDialog"
            title: qsTr("Place an image")
            fileMode: KitFileDialog.OpenFile
            acceptLabel: qsTr("Place")
            nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.gif)")]
            onAccepted: window.importFile(window.localPath(selectedFile))
        }

        DrawMessageDialog {
            id: rescueDialog
            objectName: "rescueDialog"
            property bool answered: false
            acceptText: qsTr("Rescue a copy")
            acceptName: "rescueAccept"
            rejectText: qsTr("Go back")
            rejectName: "rescueCancel"
            onAccepted: {
                answered = true
                window.rescueAndGoHome()
            }
            // A dialog closes before it reports its answer: wait for it.
            onClosed: Qt.callLater(function() {
                if (rescueDialog.answered)
                    return
                rescueDialog.answered = true
                window.releaseAndGoHome()
            })
        }

        DrawMessageDialog {
            id: confirmDialog
            objectName: "confirmDialog"
            property bool answered: false
            function ask(message, okText, cancelText) {
                text = Shown.text(message)
                acceptText = okText.length > 0 ? Shown.text(okText) : qsTr("OK")
                rejectText = cancelText.length > 0 ? Shown.text(cancelText) : qsTr("Cancel")
                answered = false
                open()
            }
            acceptName: "confirmOk"
            rejectName: "confirmCancel"
            onAccepted: { answered = true; paintView.clickConfirmResult(true) }
            onClosed: {
                if (!answered)
                    paintView.clickConfirmResult(false)
                answered = true
            }
        }
    }

    // An export the engine never started: it does not offer that format.
    Timer {
        id: exportWatch
        objectName: "exportWatch"
        property bool started: false
        interval: 15000
        onTriggered: {
            if (started || !window.exporting)
                return
            window.exporting = false
            messageDialog.show(qsTr("This export is not available yet."), false)
        }
    }

    SettingsWindow {
        id: settingsWindow
        restartHandler: () => window.restartAfterLeaving()
    }

    // Keys typed into a field of a panel are text, not shortcuts.
    function typingInField() {
        const item = activeFocusItem
        return item !== null && (item instanceof TextInput || item instanceof TextEdit)
    }

    // Runs the shortcut of a key, as the painter set the keys; false when
    // the key is none.
    function runShortcut(key, modifiers) {
        const action = ShortcutStore.actionOf(key, modifiers)
        switch (action) {
        case "undo": undo(); return true
        case "redo": redo(); return true
        case "save": save(); return true
        case "paste": return pasteClipboardImage()
        case "togglePanels":
            panelsHidden = !panelsHidden
            return true
        case "resetView":
            resetView()
            return true
        case "":
            break
        default: {
            // The tool bar's tools are those of the actions that choose one.
            const tool = toolBar.tools.find(t => t.action === action)
            if (tool === undefined)
                return false
            chooseTool(tool.toolId)
            return true
        }
        }
        const kept = ShortcutStore.brushOf(key, modifiers)
        if (kept.brush === undefined)
            return false
        useKeptBrush(kept)
        return true
    }

    // A brush key: its brush with the tool that draws with its kind.
    function useKeptBrush(kept) {
        if (!draftOpen)
            return
        const brush = BrushManager.getBrushById(kept.brush, kept.kind)
        if (!brush) {
            toast.show(qsTr("The brush “%1” of this key is no longer in the library.").arg(kept.name))
            return
        }
        const tool = kept.kind === 2 ? 3 : kept.kind === 4 || kept.kind === 5 ? 13 : 2
        BrushManager.setLastBrushId(kept.kind, brush.id)
        if (brushKindOfTool(currentToolId) !== brushKindOfTool(tool))
            chooseTool(tool)
        BrushManager.setCurrentBrush(brush)
    }

    // An open filter owns Escape (cancel) and Return (apply).
    Binding {
        target: window.keys
        property: "filterDialogActive"
        value: window.visible && filterPanel.visible
        when: window.keys !== null
    }

    // The tool the held space bar lends: the hand, until the key is let go
    // or the window loses the keyboard.
    readonly property int spaceShortcutTool: 1
    property bool spaceHeld: false

    function holdSpaceTool() {
        if (spaceHeld || !draftOpen)
            return
        spaceHeld = true
        DraftPaintManager.setShortcutTool(spaceShortcutTool)
    }

    function releaseHeldTool() {
        if (!spaceHeld && !layerPickHeld)
            return
        spaceHeld = false
        layerPickHeld = false
        DraftPaintManager.setShortcutTool(0)
    }

    // Ctrl and Alt held together lend the layer picker: a press on the
    // canvas lists the layers under the pointer to choose from.
    readonly property int layerPickShortcutTool: 5
    property bool layerPickHeld: false

    function holdLayerPick() {
        if (layerPickHeld || spaceHeld || !draftOpen)
            return
        layerPickHeld = true
        DraftPaintManager.setShortcutTool(layerPickShortcutTool)
    }

    // A tablet may never turn the release of the pen's barrel button into a
    // mouse event: the pick or stroke it began ends when the tablet reports it.
    Connections {
        target: TabletInputManager
        enabled: window.visible
        function onStylusButtonReleased(deviceType, button, globalPosition, pressure) {
            if (button !== Qt.RightButton || window.paintView === null)
                return
            const at = window.paintView.mapFromGlobal(globalPosition.x, globalPosition.y)
            window.paintView.handleMouseRelease(deviceType, button, at.x, at.y, pressure)
        }
    }

    // A window that has left, not yet gone, hears none of the next one's
    // keys.
    Connections {
        target: window.keys
        enabled: window.visible
        function onKeyPressed(key, modifiers, isAutoRepeat) {
            if (window.typingInField() || ShortcutStore.capturing)
                return
            const mods = modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
            if (key === Qt.Key_Space && mods === Qt.NoModifier) {
                window.holdSpaceTool()
                return
            }
            if ((key === Qt.Key_Control || key === Qt.Key_Alt) && mods === (Qt.ControlModifier | Qt.AltModifier)) {
                window.holdLayerPick()
                return
            }
            window.runShortcut(key, modifiers)
        }
        function onKeyReleased(key, modifiers, isAutoRepeat) {
            if (isAutoRepeat)
                return
            if (key === Qt.Key_Space && window.spaceHeld)
                window.releaseHeldTool()
            else if ((key === Qt.Key_Control || key === Qt.Key_Alt) && window.layerPickHeld)
                window.releaseHeldTool()
        }
        // A key let go in another window never comes back here.
        function onInputStateReset(reason) {
            window.releaseHeldTool()
        }
        function onFilterDialogKeyReleased(key) {
            if (key === Qt.Key_Escape)
                filterPanel.cancel()
            else
                filterPanel.apply()
        }
    }
}
