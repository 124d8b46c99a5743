import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../draw"
import "qrc:/js/Shown.js" as Shown

// The time-lapse of a draft: its recorded painting process played back on a
// canvas of its own, with play, pause, speed and a seek bar, and its export
// as an MP4 video. Opened with argument.draftId, or with a published work;
// the drafts come back when it closes.
KitWindow {
    id: window
    objectName: "PaintVideoWindow"

    property var draftModel: null
    // The published work played, when it is one (argument.workId, with
    // argument.workFolder where it was unpacked).
    property string workId: ""
    // The engine view has started and the draft was handed to it.
    property bool opened: false
    // Share of the recorded steps played, 0..1.
    property real progress: 0
    readonly property bool playing: paintView !== null && paintView.replaying
    // Played to the end and stopped there.
    readonly property bool complete: opened && progress >= 1 && !playing
    // Replay speed steps the engine takes; the index of the chosen one.
    readonly property var speeds: [1, 2, 4, 8]
    property int speedIndex: 0

    property bool exporting: false
    property bool exportStarted: false
    property real exportProgress: 0
    property bool highDefinition: false
    // 0 keeps the most of the process, 1 makes the shortest video.
    property real exportCompression: 0.5
    property bool leaving: false
    property bool allowClose: false
    // The process was cut: the cut one plays, and once played through it can
    // be saved as a new draft beside the one played.
    property bool cutMade: false
    property bool savingCut: false
    // The replay follows the view changes the painter made.
    property bool followView: false

    readonly property bool brushesReady: BrushManager.isInitBrushCompleted
    readonly property Item paintView: canvasLoader.item

    sharesMainPlace: true
    minimumWidth: 960
    minimumHeight: 640
    title: draftModel ? qsTr("Time-lapse – %1").arg(draftModel.name) : qsTr("Time-lapse")
    color: KitTheme.canvasSurroundColor
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    // --- Opening and closing ---

    function openFromArgument(arg) {
        if (draftModel !== null || leaving)
            return
        const work = arg && arg.workId !== undefined && arg.workId !== null ? String(arg.workId) : ""
        const id = work.length > 0 ? work
                 : arg && arg.draftId !== undefined && arg.draftId !== null ? String(arg.draftId) : ""
        let model = id.length > 0 ? DraftManager.getDraftById(id) : null
        // A published work unpacked into the data folder becomes a draft of
        // its own the first time it plays.
        if (!model && work.length > 0 && arg.workFolder)
            model = DraftManager.createDraftFromLocal(String(arg.workFolder), null)
        if (!model) {
            messageDialog.show(qsTr("This draft cannot be found. It may have been deleted or moved."), true)
            return
        }
        workId = work
        draftModel = model
        if (!brushesReady)
            BrushManager.initBrushDataAsync()
        openWhenReady()
    }

    // The view starts once the brushes are there; the draft goes to it
    // when it has.
    function openWhenReady() {
        if (opened || draftModel === null || paintView === null || !viewReady)
            return
        opened = true
        progress = 0
        paintView.setReplaySpeed(speeds[speedIndex])
        paintView.setReplayMode(followView)
        paintView.openDraftForReplay(draftModel, workId, workId.length === 0, false)
    }
    property bool viewReady: false

    function requestClose() {
        if (leaving)
            return
        leaving = true
        if (exporting)
            cancelExport()
        if (paintView === null) {
            leave()
            return
        }
        paintView.close()
    }

    function leave() {
        allowClose = true
        FluRouter.navigate("/", { refresh: true })
        window.close()
    }

    // --- Playback ---

    function togglePlay() {
        if (!opened || exporting)
            return
        if (playing) {
            paintView.pauseVideo()
            return
        }
        // From the end the engine starts over.
        if (complete)
            progress = 0
        paintView.startVideo()
    }

    function chooseSpeed(index) {
        speedIndex = index
        if (opened)
            paintView.setReplaySpeed(speeds[index])
    }

    // Runs the replay to the share target: the engine goes forwards from
    // the point shown and backwards from the nearest state it kept, then
    // plays on if it played before (or from the start), else pauses there.
    function seekTo(target) {
        if (!opened || exporting)
            return
        target = Math.max(0, Math.min(1, target))
        if (complete && target >= 1)
            return
        paintView.seekVideo(target, playing || target <= 0)
    }

    function replayProgressed(value) {
        progress = value
    }

    // --- Cutting the process ---

    // Everything after the point shown is cut; the cut process plays again
    // from the start.
    function cutHere() {
        if (!opened || exporting || playing)
            return
        cutMade = true
        progress = 0
        paintView.videoDeleteAllActionsAfterCurrentPlay()
    }

    // The last count steps are cut; the cut process plays again.
    function cutLast(count) {
        if (!opened || exporting || count < 1)
            return
        if (playing)
            paintView.pauseVideo()
        cutMade = true
        progress = 0
        paintView.videoDeleteLastNAction(count)
    }

    function saveCut() {
        if (!cutMade || !complete || savingCut)
            return
        savingCut = true
        paintView.videoExportDraftFromReplay()
    }

    function chooseFollowView(follow) {
        followView = follow
        if (opened)
            paintView.setReplayMode(follow)
    }

    // --- Export ---

    function chooseExport() {
        if (!opened || exporting)
            return
        if (playing)
            paintView.pauseVideo()
        const base = draftModel && draftModel.name.length > 0 ? draftModel.name : qsTr("Time-lapse")
        exportDialog.fileName = base + "-" + qsTr("time-lapse") + ".mp4"
        exportDialog.open()
    }

    function startExport(url) {
        exporting = true
        exportStarted = false
        exportProgress = 0
        paintView.exportReplay(url, highDefinition, exportCompression, false)
    }

    function cancelExport() {
        if (!exporting)
            return
        paintView.cancelExportReplay()
        finishExport()
        toast.show(qsTr("The export was cancelled."))
    }

    function finishExport() {
        exporting = false
    }

    Component.onCompleted: openFromArgument(argument)
    onInitArgument: (arg) => openFromArgument(arg)
    onBrushesReadyChanged: openWhenReady()
    onClosing: (close) => {
        if (allowClose)
            return
        close.accepted = false
        requestClose()
    }

    Item {
        id: stage
        anchors.fill: parent

        // The engine refuses to start a view until the brush library has
        // loaded.
        // Between the bars, so the whole canvas shows.
        Loader {
            id: canvasLoader
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: topBar.bottom
            anchors.bottom: controls.top
            active: window.brushesReady
            sourceComponent: Component {
                OrvPaintVideoView {
                    objectName: "paintVideoView"
                    onInitPaintFinish: {
                        window.viewReady = true
                        window.openWhenReady()
                    }
                    onShowRenderError: (message, showDriverUpgrade) => messageDialog.show(message, true)
                    onVideoProgresss: (val) => window.replayProgressed(val)
                    onReplayErrorEvent: (error) => messageDialog.show(error, true)
                    onLoadDraftCompleted: (success, error) => {
                        if (!success)
                            messageDialog.show(error.length > 0 ? error : qsTr("The time-lapse of this draft cannot be played."), true)
                    }
                    onShowNewInfo: (msg) => {
                        // A close the engine refused keeps the window.
                        window.leaving = false
                        toast.show(msg)
                    }
                    onShowNewAlert: (msg) => {
                        // The video could not be started.
                        if (window.exporting)
                            window.finishExport()
                        messageDialog.show(msg, false)
                    }
                    onShowNewConfirm: (msg, ok, cancel) => confirmDialog.ask(msg, ok, cancel)
                    onExportStart: (format, path) => window.exportStarted = true
                    onExportProgresss: (val) => {
                        window.exportStarted = true
                        window.exportProgress = val
                    }
                    onExportCompleted: (ok, error, format, path) => {
                        if (!window.exporting)
                            return
                        window.finishExport()
                        // The export played the process through.
                        window.progress = 1
                        if (ok)
                            exportNotice.show(path)
                        else
                            messageDialog.show(error.length > 0 ? error : qsTr("The export failed."), false)
                    }
                    onExportCancelled: {
                        if (!window.exporting)
                            return
                        window.finishExport()
                        window.progress = window.exportProgress
                        toast.show(qsTr("The export was cancelled."))
                    }
                    onExportDraftFromReplayResult: (ok) => {
                        window.savingCut = false
                        if (!ok)
                            messageDialog.show(qsTr("The cut process could not be saved as a new draft."), false)
                    }
                    onCloseOver: window.leave()
                }
            }
        }

        // The thin bar at the top: back to the drafts, the draft, the export.
        Rectangle {
            id: topBar
            objectName: "videoTopBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: KitTheme.unit * 11
            color: KitTheme.appBarColor
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: KitTheme.dividerColor
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: KitTheme.unit * 2
                anchors.rightMargin: KitTheme.unit * 2
                spacing: KitTheme.unit
                DrawIconButton {
                    objectName: "videoBackButton"
                    iconName: "back"
                    toolTip: qsTr("Back to drafts")
                    onClicked: window.requestClose()
                }
                KitText {
                    objectName: "videoTitle"
                    text: window.title
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.leftMargin: KitTheme.unit
                }
                KitCheckBox {
                    objectName: "videoFollowView"
                    text: qsTr("Follow the painter's view")
                    enabled: window.opened && !window.exporting && !window.leaving
                    checked: window.followView
                    focusPolicy: Qt.NoFocus
                    onToggled: window.chooseFollowView(checked)
                }
                KitButton {
                    objectName: "videoCutHere"
                    text: qsTr("Cut here")
                    enabled: window.opened && !window.exporting && !window.leaving && !window.playing
                             && window.progress > 0 && window.progress < 1
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Cut the process after the point shown")
                    onClicked: window.cutHere()
                }
                KitButton {
                    objectName: "videoCutEnd"
                    text: qsTr("Cut the end…")
                    enabled: window.opened && !window.exporting && !window.leaving
                    onClicked: cutEndPopup.open()
                }
                KitButton {
                    objectName: "videoSaveCutButton"
                    visible: window.cutMade
                    text: qsTr("Save the cut as a new draft")
                    enabled: window.complete && !window.savingCut && !window.exporting && !window.leaving
                    onClicked: window.saveCut()
                }
                DrawIconButton {
                    objectName: "videoExportButton"
                    iconName: "export"
                    toolTip: qsTr("Export as MP4 video")
                    enabled: window.opened && !window.exporting && !window.leaving
                    onClicked: window.chooseExport()
                }
            }
        }

        // Playback controls along the foot of the window.
        Rectangle {
            id: controls
            objectName: "videoControls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: KitTheme.unit * 14
            color: KitTheme.appBarColor
            enabled: window.opened && !window.exporting && !window.leaving
            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: 1
                color: KitTheme.dividerColor
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: KitTheme.unit * 2
                anchors.rightMargin: KitTheme.unit * 2
                spacing: KitTheme.unit
                DrawIconButton {
                    objectName: "videoPlayButton"
                    iconName: window.playing ? "pause" : "play"
                    toolTip: window.playing ? qsTr("Pause (Space)") : qsTr("Play (Space)")
                    onClicked: window.togglePlay()
                }
                DrawIconButton {
                    objectName: "videoStartButton"
                    iconName: "skip-start"
                    toolTip: qsTr("Play from the start (Home)")
                    onClicked: window.seekTo(0)
                }
                KitSlider {
                    id: seekBar
                    objectName: "videoSeekBar"
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    onPressedChanged: if (!pressed) window.seekTo(value)
                    // Follows the replay except while the hand holds it.
                    Binding on value {
                        value: window.progress
                        when: !seekBar.pressed
                        restoreMode: Binding.RestoreNone
                    }
                }
                DrawIconButton {
                    objectName: "videoEndButton"
                    iconName: "skip-end"
                    toolTip: qsTr("Skip to the end (End)")
                    onClicked: window.seekTo(1)
                }
                KitText {
                    objectName: "videoProgressText"
                    text: Math.round(window.progress * 100) + "%"
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: KitTheme.unit * 12
                }
                KitComboBox {
                    id: speedBox
                    objectName: "videoSpeed"
                    Layout.preferredWidth: KitTheme.unit * 24
                    model: window.speeds.map(s => qsTr("%1×").arg(s))
                    hoverEnabled: true
                    ToolTip.visible: hovered && !popup.visible
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Replay speed")
                    currentIndex: window.speedIndex
                    onActivated: (index) => window.chooseSpeed(index)
                }
            }
        }

        // The export under way: its progress and the way to stop it.
        Rectangle {
            id: exportCard
            objectName: "videoExportCard"
            visible: window.exporting
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: topBar.bottom
            anchors.topMargin: KitTheme.unit * 4
            width: KitTheme.unit * 90
            height: exportColumn.implicitHeight + KitTheme.unit * 6
            radius: KitTheme.radius * 2
            color: KitTheme.surfaceColor
            border.width: 1
            border.color: KitTheme.dividerColor
            Column {
                id: exportColumn
                anchors.centerIn: parent
                width: parent.width - KitTheme.unit * 6
                spacing: KitTheme.unit * 2
                RowLayout {
                    width: parent.width
                    spacing: KitTheme.unit * 3
                    KitText {
                        objectName: "videoExportText"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                        text: window.exportStarted ? qsTr("Exporting the video… %1%").arg(Math.round(window.exportProgress * 100))
                                                   : qsTr("Preparing the video…")
                    }
                    KitButton {
                        objectName: "videoExportCancel"
                        text: qsTr("Cancel")
                        onClicked: window.cancelExport()
                    }
                }
                ProgressBar {
                    objectName: "videoExportProgress"
                    width: parent.width
                    from: 0
                    to: 1
                    value: window.exportProgress
                    indeterminate: !window.exportStarted
                }
            }
        }

        KitExportNotice {
            id: exportNotice
            objectName: "exportNotice"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: controls.top
            anchors.bottomMargin: KitTheme.unit * 4
        }

        // Short notes.
        Rectangle {
            id: toast
            objectName: "videoToast"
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
            anchors.bottom: controls.top
            anchors.bottomMargin: KitTheme.unit * 4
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
                interval: 3000
                onTriggered: toast.visible = false
            }
        }

        DrawMessageDialog {
            id: messageDialog
            objectName: "videoMessageDialog"
            // Whether closing the message closes the window.
            property bool closeAfter: false
            function show(message, close) {
                message = Shown.text(message)
                text = visible && text.length > 0 && text !== message ? text + "\n" + message : message
                closeAfter = closeAfter || close
                open()
            }
            acceptText: qsTr("OK")
            acceptName: "videoMessageOk"
            onClosed: {
                text = ""
                if (closeAfter) {
                    closeAfter = false
                    window.requestClose()
                }
            }
        }

        DrawMessageDialog {
            id: confirmDialog
            objectName: "videoConfirmDialog"
            property bool answered: false
            function ask(message, okText, cancelText) {
                text = Shown.text(message)
                acceptText = okText.length > 0 ? Shown.text(okText) : qsTr("OK")
                rejectText = cancelText.length > 0 ? Shown.text(cancelText) : qsTr("Cancel")
                answered = false
                open()
            }
            acceptName: "videoConfirmOk"
            rejectName: "videoConfirmCancel"
            onAccepted: { answered = true; window.paintView.clickConfirmResult(true) }
            onClosed: {
                if (!answered && window.paintView !== null)
                    window.paintView.clickConfirmResult(false)
                answered = true
            }
        }

        // How many of the last steps to cut.
        Popup {
            id: cutEndPopup
            objectName: "videoCutEndPopup"
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            padding: KitTheme.unit * 6
            background: Rectangle {
                radius: KitTheme.radius * 2
                color: KitTheme.surfaceColor
                border.width: 1
                border.color: KitTheme.dividerColor
            }
            contentItem: ColumnLayout {
                spacing: KitTheme.unit * 3
                KitText {
                    text: qsTr("Cut the last steps of the painting process (at least ten steps stay):")
                    Layout.preferredWidth: KitTheme.unit * 90
                }
                KitSpinBox {
                    id: cutCount
                    objectName: "videoCutCount"
                    from: 1
                    to: 100000
                    value: 10
                    editable: true
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: KitTheme.unit * 2
                    KitButton {
                        objectName: "videoCutEndCancel"
                        text: qsTr("Cancel")
                        onClicked: cutEndPopup.close()
                    }
                    KitButton {
                        objectName: "videoCutEndAccept"
                        text: qsTr("Cut")
                        highlighted: true
                        onClicked: {
                            cutEndPopup.close()
                            window.cutLast(cutCount.value)
                        }
                    }
                }
            }
        }

        KitFileDialog {
            id: exportDialog
            objectName: "videoExportDialog"
            title: qsTr("Export the time-lapse")
            fileMode: KitFileDialog.SaveFile
            acceptLabel: qsTr("Export")
            defaultSuffix: "mp4"
            nameFilters: [qsTr("MP4 video (*.mp4)")]
            options: exportChoices
            onAccepted: window.startExport(selectedFile)
        }

        // The size and the length of the video.
        Component {
            id: exportChoices
            RowLayout {
                spacing: KitTheme.unit * 3
                readonly property var lengths: [0, 0.5, 1]
                KitCheckBox {
                    objectName: "videoExportHd"
                    text: qsTr("High definition (1920 px)")
                    checked: window.highDefinition
                    onToggled: window.highDefinition = checked
                }
                Text {
                    text: qsTr("Length")
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.fontPixelSize - 1
                }
                KitComboBox {
                    objectName: "videoExportLength"
                    Layout.fillWidth: true
                    font.pixelSize: KitTheme.fontPixelSize - 1
                    model: [qsTr("Longer, every step"), qsTr("Medium"), qsTr("Shorter")]
                    Component.onCompleted: currentIndex = Math.max(0, parent.lengths.indexOf(window.exportCompression))
                    onActivated: (index) => window.exportCompression = parent.lengths[index]
                }
            }
        }
    }

    Shortcut {
        sequence: "Space"
        enabled: window.opened && !window.exporting
        onActivated: window.togglePlay()
    }
    Shortcut {
        sequence: "Home"
        enabled: window.opened && !window.exporting
        onActivated: window.seekTo(0)
    }
    Shortcut {
        sequence: "End"
        enabled: window.opened && !window.exporting
        onActivated: window.seekTo(1)
    }
}
