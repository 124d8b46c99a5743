import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0

// The timeline of an animation draft, docked under the canvas: the tracks
// as rows and their frames as cells on a shared time axis, the play head,
// playback, onion skin, and the frame, track and sound edits. Every edit is
// one engine call; the rows follow the engine's reports through the models.
Rectangle {
    id: panel
    objectName: "timelinePanel"

    // Width of one frame on the time axis and height of one track row.
    readonly property int cellWidth: KitTheme.unit * 14
    readonly property int rowHeight: KitTheme.unit * 14
    readonly property int headerWidth: KitTheme.unit * 56
    readonly property int rulerHeight: KitTheme.unit * 6
    // The edge of a frame takes the pointer this close to it.
    readonly property int edgeGrip: KitTheme.unit * 2

    // Horizontal scroll of the time axis, shared by the ruler and every row.
    property real scrollX: 0
    // One past the last frame of any track; refreshed after each rebuild.
    property int endIndex: 0
    // The frame the engine plays now.
    property int playFrame: 0
    // The play head follows the pointer while it is dragged.
    property int dragFrame: -1
    readonly property int headFrame: dragFrame >= 0 ? dragFrame
                                   : AnimTrackManager.playing ? playFrame : AnimTrackManager.activeFrameIndex
    // The clip under the active position; null on an empty position.
    property QtObject activeClip: null
    readonly property bool soundChosen: activeClip !== null && activeClip.isAudio
    readonly property bool recording: AnimTrackManager.recording
    // While it records: since when, for how long so far, and where its clip
    // lands (the track and the frame of the head at the press).
    property double recordStartedAt: 0
    property real recordSeconds: 0
    property string recordTrackId: ""
    property int recordFrame: -1
    readonly property int recordRow: {
        clipsRevision
        for (let i = 0; i < tracks.count; ++i) {
            const t = tracks.get(i)
            if (t && t.trackId === recordTrackId)
                return i
        }
        return -1
    }
    onRecordingChanged: {
        recordStartedAt = Date.now()
        recordSeconds = 0
        if (!recording)
            recordSave.drop()
    }
    // Bumped whenever the clips are remade, for the bindings that ask the
    // models rather than read a property.
    property int clipsRevision: 0
    // The engine's play range, read back after every change of it; the end
    // frame is played too.
    property bool rangeOn: false
    property int rangeStart: -1
    property int rangeEnd: -1
    readonly property bool rangeShown: rangeOn && rangeStart >= 0 && rangeEnd >= rangeStart
    // A sound lies under the head and the head is inside it, past its start.
    readonly property bool splitEnabled: {
        clipsRevision
        const frame = AnimTrackManager.activeFrameIndex
        const trackId = AnimTrackManager.activeTrackId
        if (AnimTrackManager.playing || !tracks.animAudioSplitEnable(trackId, frame))
            return false
        const point = tracks.activePoint(trackId, frame)
        return frame > point[1]
    }
    readonly property bool canPlay: playRange() !== null

    readonly property int timelineFrames: Math.max(0, Math.ceil(AnimTrackManager.animTotalSec * AnimTrackManager.animFrameRate))
    readonly property int contentFrames: Math.max(endIndex + 24, timelineFrames,
                                                  Math.ceil(cellsWidth / cellWidth) + 1)
    readonly property real cellsWidth: Math.max(0, width - headerWidth)
    readonly property real contentWidth: contentFrames * cellWidth
    readonly property real maxScrollX: Math.max(0, contentWidth - cellsWidth)
    readonly property int firstVisibleFrame: Math.floor(scrollX / cellWidth)
    readonly property int visibleFrames: Math.ceil(cellsWidth / cellWidth) + 1
    readonly property alias trackList: tracks
    readonly property alias trackView: trackView

    // A short note for the person, shown by the draw screen.
    signal notice(string text)

    implicitHeight: toolBar.implicitHeight + rulerHeight + rowHeight * 3 + KitTheme.unit * 6
    color: KitTheme.panelColor
    border.width: 1
    border.color: KitTheme.dividerColor

    function trackAt(row) {
        return row >= 0 && row < tracks.count ? tracks.get(row) : null
    }

    function trackById(id) {
        for (let i = 0; i < tracks.count; ++i) {
            const t = tracks.get(i)
            if (t && t.trackId === id)
                return t
        }
        return null
    }

    // The track edits act on: the active one, else the first.
    function currentTrackId() {
        if (AnimTrackManager.activeTrackId.length > 0)
            return AnimTrackManager.activeTrackId
        const first = trackAt(0)
        return first ? first.trackId : ""
    }

    function refreshActiveClip() {
        activeClip = tracks.activeFrameModel(AnimTrackManager.activeTrackId, AnimTrackManager.activeFrameIndex)
    }

    // The selection the frame edits take: the clip at the active position.
    function selection() {
        const clip = activeClip
        if (!clip)
            return []
        const point = tracks.activePoint(AnimTrackManager.activeTrackId, AnimTrackManager.activeFrameIndex)
        return [{ trackId: point[0], startFrame: point[1], frameSpan: point[2], isAudio: clip.isAudio }]
    }

    function activate(trackId, frame) {
        if (trackId.length === 0 || frame < 0)
            return
        AnimTrackManager.animSetActiveFrame(trackId, frame)
    }

    function frameAtX(x) {
        return Math.max(0, Math.floor((x + scrollX) / cellWidth))
    }

    function scrollTo(x) {
        scrollX = Math.max(0, Math.min(maxScrollX, x))
    }

    // Keeps a frame inside the visible part of the axis.
    function reveal(frame) {
        const left = frame * cellWidth
        if (left < scrollX)
            scrollTo(left)
        else if (left + cellWidth > scrollX + cellsWidth)
            scrollTo(left + cellWidth - cellsWidth)
    }

    // The frames play goes through, [first, end); null when there is none:
    // no rate yet, no frame on any track, or a range that ends before it
    // starts. A timeline without a length plays its frames.
    function playRange() {
        if (AnimTrackManager.animFrameRate <= 0)
            return null
        let first = 0
        let end = endIndex
        if (rangeOn) {
            first = Math.max(0, rangeStart)
            end = rangeEnd + 1
        } else if (timelineFrames > 0) {
            end = Math.min(endIndex, timelineFrames)
        }
        return end > first ? [first, end] : null
    }

    function togglePlay() {
        if (AnimTrackManager.playing) {
            AnimTrackManager.stopPlay()
            return
        }
        const range = playRange()
        if (range)
            AnimTrackManager.startPlay(range[0], range[1])
    }

    function readRange() {
        rangeOn = AnimTrackManager.animEnablePlayInterval()
        rangeStart = AnimTrackManager.animPlayIntervalStartFrameIndex()
        rangeEnd = AnimTrackManager.animPlayIntervalEndFrameIndex()
    }

    // Switched on before any range was set, it takes the frames there are
    // rather than the whole length of the timeline.
    function setRangeOn(on) {
        if (on && rangeStart < 0 && rangeEnd < 0 && endIndex > 0) {
            AnimTrackManager.animSetPlayIntervalStartFrameIndex(0)
            AnimTrackManager.animSetPlayIntervalEndFrameIndex(endIndex - 1)
        }
        AnimTrackManager.animSetEnablePlayInterval(on)
        readRange()
    }

    // Moving one end past the other takes the other along.
    function setRangeStart(frame) {
        const first = Math.max(0, frame)
        AnimTrackManager.animSetPlayIntervalStartFrameIndex(first)
        if (rangeEnd < first)
            AnimTrackManager.animSetPlayIntervalEndFrameIndex(first)
        readRange()
    }
    function setRangeEnd(frame) {
        const last = Math.max(0, frame)
        AnimTrackManager.animSetPlayIntervalEndFrameIndex(last)
        if (rangeStart < 0 || rangeStart > last)
            AnimTrackManager.animSetPlayIntervalStartFrameIndex(Math.min(Math.max(0, rangeStart), last))
        readRange()
    }

    function insertPositions() {
        const id = currentTrackId()
        if (id.length > 0)
            AnimTrackManager.animAddFramePos(id, AnimTrackManager.activeFrameIndex)
    }
    function removePosition() {
        const id = currentTrackId()
        if (id.length > 0)
            AnimTrackManager.animDeleteFramePos(id, AnimTrackManager.activeFrameIndex)
    }
    function splitSound() {
        if (!splitEnabled)
            return
        const point = tracks.activePoint(AnimTrackManager.activeTrackId, AnimTrackManager.activeFrameIndex)
        AnimTrackManager.animSeparateSoundFrame(point[0], point[1], AnimTrackManager.activeFrameIndex)
    }

    function pasteHere() {
        const track = trackById(currentTrackId())
        if (track)
            track.pasteTrackOrFrame(track.trackId, AnimTrackManager.activeFrameIndex)
    }

    // A new length of the animation, one step of the history. Clips past a
    // shorter end stay on their tracks; the person is told they are outside.
    function setLength(seconds) {
        AnimTrackManager.animTotalSec = seconds
        if (endIndex > Math.ceil(seconds * AnimTrackManager.animFrameRate))
            notice(qsTr("Some clips lie past the new end: they are kept, but not played or exported."))
    }

    // The keys go back to the canvas, so that undo, save and the tool keys
    // act on the drawing again.
    function returnFocus() {
        const canvas = DraftPaintManager.paintView()
        if (canvas)
            canvas.forceActiveFocus()
    }

    // The recorded sound becomes a clip that starts at the head.
    function toggleRecord() {
        if (recording) {
            recordSave.begin()
            return
        }
        recordTrackId = currentTrackId()
        recordFrame = AnimTrackManager.activeFrameIndex
        AnimTrackManager.startRecord()
    }

    // "m:ss.s" of a count of seconds.
    function clockText(seconds) {
        const tenths = Math.floor(seconds * 10)
        const s = Math.floor(tenths / 10) % 60
        return Math.floor(tenths / 600) + ":" + (s < 10 ? "0" : "") + s + "." + tenths % 10
    }

    RecordSaveStep {
        id: recordSave
        objectName: "timelineRecordSave"
        onStopNow: AnimTrackManager.stopRecord()
    }

    Timer {
        objectName: "timelineRecordClock"
        interval: 100
        repeat: true
        running: panel.recording
        onTriggered: panel.recordSeconds = (Date.now() - panel.recordStartedAt) / 1000
    }

    AnimTrackListModel {
        id: tracks
        objectName: "timelineTracks"
        onScrollToY: (y) => trackView.contentY = y
    }

    Component.onCompleted: {
        tracks.init()
        readRange()
        // The draft may have kept another active frame than the first.
        AnimTrackManager.restoreActive()
    }
    Component.onDestruction: {
        if (recording)
            AnimTrackManager.stopRecord()
        if (AnimTrackManager.playing)
            AnimTrackManager.stopPlay()
        AnimTrackManager.clearup()
    }

    Connections {
        target: AnimTrackManager
        function onAnimStartPlay() { AnimTrackManager.playing = true }
        function onAnimStopPlay() {
            AnimTrackManager.playing = false
            // The head goes back to the frame being drawn on.
            AnimTrackManager.restoreActive()
        }
        function onAnimPlay(timeSec, frame) {
            panel.playFrame = frame
            panel.reveal(frame)
        }
        function onAnimActiveFrameChanged(trackId, frame) {
            AnimTrackManager.activeFrame(trackId, frame)
            AnimTrackManager.activeFrameChanged()
        }
        function onActiveFrameChanged() {
            panel.refreshActiveClip()
            if (panel.dragFrame < 0)
                panel.reveal(AnimTrackManager.activeFrameIndex)
        }
        function onActiveTrackIdChanged() { panel.refreshActiveClip() }
        function onActiveFrameIndexChanged() { panel.refreshActiveClip() }
        function onUpdateContentWidthChanged() {
            panel.endIndex = tracks.frameEndIndex()
            panel.clipsRevision = panel.clipsRevision + 1
            panel.refreshActiveClip()
        }
    }

    // The bar's controls share one height, so that its rows line up when
    // a narrow window wraps them.
    component ToolButton: LayerIconButton {}
    component Caption: Text {
        height: KitTheme.unit * 7
        verticalAlignment: Text.AlignVCenter
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.smallPixelSize
    }
    // A typed value, once taken, hands the keys back to the canvas.
    component SmallSpin: KitSpinBox {
        id: spin
        implicitWidth: KitTheme.unit * 21
        implicitHeight: KitTheme.unit * 7
        editable: true
        font.pixelSize: KitTheme.smallPixelSize
        Connections {
            target: spin.contentItem
            ignoreUnknownSignals: true
            function onAccepted() { panel.returnFocus() }
        }
    }
    component Separator: Item {
        width: KitTheme.unit * 2
        height: KitTheme.unit * 7
        Rectangle {
            anchors.centerIn: parent
            width: 1
            height: KitTheme.unit * 5
            color: KitTheme.dividerColor
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        // Two rows of tools: playback, its range, the onion skin and the
        // sound under the head; then the frame, position, track and sound
        // edits. Each row wraps in a narrow window.
        Rectangle {
            id: toolBar
            Layout.fillWidth: true
            implicitHeight: toolRows.implicitHeight + KitTheme.unit * 3
            color: KitTheme.panelHeaderColor

            Column {
                id: toolRows
                x: KitTheme.unit * 2
                y: KitTheme.unit * 1.5
                width: parent.width - KitTheme.unit * 4
                spacing: KitTheme.unit

                Flow {
                    id: playRow
                    objectName: "timelinePlayRow"
                    width: parent.width
                    spacing: KitTheme.unit

                    ToolButton {
                        objectName: "timelinePlay"
                        iconName: AnimTrackManager.playing ? "stop" : "play"
                        tip: AnimTrackManager.playing ? qsTr("Stop") : qsTr("Play")
                        checked: AnimTrackManager.playing
                        enabled: AnimTrackManager.playing || panel.canPlay
                        onClicked: panel.togglePlay()
                    }
                    Row {
                        spacing: KitTheme.unit
                        Caption { text: qsTr("FPS") }
                        SmallSpin {
                            objectName: "timelineFps"
                            from: 1
                            to: 60
                            value: AnimTrackManager.animFrameRate
                            onValueModified: AnimTrackManager.animFrameRate = value
                        }
                    }
                    Row {
                        spacing: KitTheme.unit
                        Caption { text: qsTr("Length (s)") }
                        SmallSpin {
                            objectName: "timelineLength"
                            // Room for three digits between the buttons, to be typed in.
                            implicitWidth: KitTheme.unit * 30
                            from: 1
                            to: 600
                            enabled: !AnimTrackManager.playing
                            value: Math.max(1, Math.round(AnimTrackManager.animTotalSec))
                            onValueModified: panel.setLength(value)
                        }
                    }
                    KitComboBox {
                        objectName: "timelineLoop"
                        implicitHeight: KitTheme.unit * 7
                        implicitWidth: KitTheme.unit * 30
                        font.pixelSize: KitTheme.smallPixelSize
                        // playCount: 0 loops, 1 plays once, -1 back and forth.
                        readonly property var counts: [0, 1, -1]
                        model: [qsTr("Loop"), qsTr("Once"), qsTr("Ping-pong")]
                        currentIndex: Math.max(0, counts.indexOf(AnimTrackManager.playCount))
                        onActivated: (index) => AnimTrackManager.playCount = counts[index]
                    }
                    Separator {}
                    ToolButton {
                        objectName: "timelinePlayRange"
                        iconName: "play-range"
                        tip: qsTr("Play only the range")
                        checkable: true
                        checked: panel.rangeOn
                        enabled: !AnimTrackManager.playing
                        onToggled: panel.setRangeOn(checked)
                    }
                    Row {
                        spacing: KitTheme.unit
                        Caption { text: qsTr("From") }
                        SmallSpin {
                            objectName: "timelineRangeStart"
                            // Frames are counted from 1 on the screen, as on the ruler.
                            from: 1
                            to: 9999
                            enabled: panel.rangeOn && !AnimTrackManager.playing
                            value: Math.max(0, panel.rangeStart) + 1
                            onValueModified: panel.setRangeStart(value - 1)
                        }
                    }
                    Row {
                        spacing: KitTheme.unit
                        Caption { text: qsTr("To") }
                        SmallSpin {
                            objectName: "timelineRangeEnd"
                            from: 1
                            to: 9999
                            enabled: panel.rangeOn && !AnimTrackManager.playing
                            value: Math.max(0, panel.rangeEnd) + 1
                            onValueModified: panel.setRangeEnd(value - 1)
                        }
                    }
                    Separator {}
                    ToolButton {
                        objectName: "timelineOnion"
                        iconName: "onion-skin"
                        tip: qsTr("Onion skin")
                        checkable: true
                        checked: AnimTrackManager.unionEnable
                        onToggled: AnimTrackManager.unionEnable = checked
                    }
                    ToolButton {
                        objectName: "timelineOnionOptions"
                        iconName: "more"
                        tip: qsTr("Onion skin options")
                        checked: onionPopup.opened
                        onClicked: onionPopup.opened ? onionPopup.close() : onionPopup.open()

                        TimelineOnionPopup {
                            id: onionPopup
                            // Above the button: the timeline sits at the bottom of the window.
                            y: -implicitHeight - KitTheme.unit
                        }
                    }
                    Separator {}
                    Row {
                        spacing: KitTheme.unit
                        Caption { text: qsTr("Volume") }
                        KitSlider {
                            objectName: "timelineVolume"
                            implicitWidth: KitTheme.unit * 28
                            implicitHeight: KitTheme.unit * 7
                            from: 0
                            to: 1
                            enabled: panel.activeClip !== null && panel.activeClip.isAudio && !AnimTrackManager.playing
                            value: enabled ? panel.activeClip.volume : 0
                            // One step of the history per change: a drag goes
                            // in when the slider is let go.
                            function commit() {
                                if (panel.activeClip && panel.activeClip.isAudio)
                                    panel.activeClip.volume = value
                            }
                            onMoved: if (!pressed) commit()
                            onPressedChanged: if (!pressed) commit()
                            ToolTip.visible: hovered || pressed
                            ToolTip.delay: 600
                            ToolTip.text: qsTr("Volume %1%").arg(Math.round(value * 100))
                        }
                        ToolButton {
                            objectName: "timelineSplitSound"
                            iconName: "split-sound"
                            tip: qsTr("Split the sound at the head")
                            enabled: panel.splitEnabled
                            onClicked: panel.splitSound()
                        }
                    }
                }

                Flow {
                    id: editRow
                    objectName: "timelineEditRow"
                    width: parent.width
                    spacing: KitTheme.unit

                    ToolButton {
                        objectName: "timelineAddFrame"
                        iconName: "frame-add"
                        tip: qsTr("Add a frame")
                        enabled: !AnimTrackManager.playing
                        onClicked: AnimTrackManager.addFrame()
                    }
                    Row {
                        spacing: KitTheme.unit
                        Caption { text: qsTr("Span") }
                        SmallSpin {
                            objectName: "timelineNewFrameSpan"
                            from: 1
                            to: 99
                            value: Math.max(1, AnimTrackManager.newFrameSpan)
                            onValueModified: AnimTrackManager.newFrameSpan = value
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: qsTr("Frames a new frame lasts")
                        }
                    }
                    ToolButton {
                        objectName: "timelineDuplicateFrame"
                        iconName: "duplicate"
                        tip: qsTr("Duplicate the frame")
                        enabled: panel.activeClip !== null && !AnimTrackManager.playing
                        onClicked: AnimTrackManager.animCopyAndPasteFrame(panel.selection())
                    }
                    ToolButton {
                        objectName: "timelineCutFrame"
                        iconName: "cut"
                        tip: qsTr("Cut the frame")
                        enabled: panel.activeClip !== null && !AnimTrackManager.playing
                        onClicked: AnimTrackManager.animCutFrame(panel.selection())
                    }
                    ToolButton {
                        objectName: "timelineCopyFrame"
                        iconName: "copy"
                        tip: qsTr("Copy the frame")
                        enabled: panel.activeClip !== null && !AnimTrackManager.playing
                        onClicked: AnimTrackManager.animCopyFrame(panel.selection())
                    }
                    ToolButton {
                        objectName: "timelinePaste"
                        iconName: "paste"
                        tip: qsTr("Paste at the active position")
                        enabled: tracks.count > 0 && !AnimTrackManager.playing && AnimTrackManager.canPaste
                        onClicked: panel.pasteHere()
                    }
                    ToolButton {
                        objectName: "timelineDeleteFrame"
                        iconName: "delete"
                        tip: qsTr("Delete the frame")
                        enabled: panel.activeClip !== null && !AnimTrackManager.playing
                        onClicked: AnimTrackManager.deleteFrame(panel.selection())
                    }
                    Separator {}
                    Row {
                        spacing: KitTheme.unit
                        ToolButton {
                            objectName: "timelineInsertPos"
                            iconName: "frame-insert"
                            tip: qsTr("Insert empty positions at the head")
                            enabled: tracks.count > 0 && !AnimTrackManager.playing
                            onClicked: panel.insertPositions()
                        }
                        SmallSpin {
                            objectName: "timelineInsertCount"
                            from: 1
                            to: 99
                            value: Math.max(1, AnimTrackManager.animAddFramePosCount)
                            onValueModified: AnimTrackManager.animAddFramePosCount = value
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: qsTr("Positions one insert opens")
                        }
                        ToolButton {
                            objectName: "timelineDeletePos"
                            iconName: "frame-remove"
                            tip: qsTr("Remove the position at the head")
                            enabled: tracks.count > 0 && !AnimTrackManager.playing
                            onClicked: panel.removePosition()
                        }
                    }
                    Separator {}
                    ToolButton {
                        objectName: "timelineAddTrack"
                        iconName: "track-add"
                        tip: qsTr("Add a track")
                        enabled: !AnimTrackManager.playing
                        onClicked: tracks.animAddTrack()
                    }
                    Separator {}
                    ToolButton {
                        objectName: "timelineImportSound"
                        iconName: "sound"
                        tip: qsTr("Import a sound")
                        enabled: tracks.count > 0 && !AnimTrackManager.playing
                        onClicked: soundDialog.open()
                    }
                    ToolButton {
                        id: recordButton
                        objectName: "timelineRecord"
                        iconName: "record"
                        tip: panel.recording ? qsTr("Stop recording") : qsTr("Record a sound")
                        checked: panel.recording
                        enabled: (panel.recording && !recordSave.saving) || (!panel.recording && !AnimTrackManager.playing)
                        onClicked: panel.toggleRecord()
                    }
                    // It records: a red mark and the time so far.
                    Row {
                        objectName: "timelineRecordingMark"
                        visible: panel.recording
                        height: recordButton.height
                        spacing: KitTheme.unit * 2
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: KitTheme.unit * 3
                            height: width
                            radius: width / 2
                            color: KitTheme.dangerColor
                        }
                        Text {
                            objectName: "timelineRecordingTime"
                            anchors.verticalCenter: parent.verticalCenter
                            color: KitTheme.dangerColor
                            font.pixelSize: KitTheme.smallPixelSize
                            font.bold: true
                            text: recordSave.saving ? qsTr("Saving the recording…") : panel.clockText(panel.recordSeconds)
                        }
                    }
                }
            }
        }

        // The ruler with the play head's grip.
        Item {
            Layout.fillWidth: true
            implicitHeight: panel.rulerHeight

            Text {
                x: KitTheme.unit * 2
                anchors.verticalCenter: parent.verticalCenter
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.smallPixelSize
                text: qsTr("Frame %1").arg(panel.headFrame + 1)
            }

            Item {
                id: ruler
                objectName: "timelineRuler"
                x: panel.headerWidth
                width: panel.cellsWidth
                height: parent.height
                clip: true

                // The play range, when it is on: the frames play goes through.
                Rectangle {
                    objectName: "timelinePlayRangeBand"
                    visible: panel.rangeShown
                    x: Math.max(0, panel.rangeStart) * panel.cellWidth - panel.scrollX
                    width: (panel.rangeEnd - panel.rangeStart + 1) * panel.cellWidth
                    height: parent.height
                    color: Qt.rgba(KitTheme.primaryColor.r, KitTheme.primaryColor.g, KitTheme.primaryColor.b, 0.28)
                    border.width: 1
                    border.color: KitTheme.primaryColor
                }

                Repeater {
                    model: panel.visibleFrames
                    Text {
                        required property int index
                        readonly property int frame: panel.firstVisibleFrame + index
                        readonly property bool outsideRange: panel.rangeShown
                                                             && (frame < panel.rangeStart || frame > panel.rangeEnd)
                        x: frame * panel.cellWidth - panel.scrollX + KitTheme.unit
                        anchors.verticalCenter: parent.verticalCenter
                        color: frame < panel.endIndex && !outsideRange ? KitTheme.textColor : KitTheme.disabledTextColor
                        font.pixelSize: KitTheme.smallPixelSize
                        text: frame + 1
                    }
                }

                // The play head's grip; the whole ruler drags it.
                Rectangle {
                    objectName: "playHeadGrip"
                    readonly property real centre: (panel.headFrame + 0.5) * panel.cellWidth - panel.scrollX
                    x: centre - width / 2
                    width: KitTheme.unit * 3
                    height: parent.height
                    radius: 2
                    color: KitTheme.dangerColor
                }

                MouseArea {
                    id: rulerArea
                    anchors.fill: parent
                    preventStealing: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    function follow(x) {
                        const frame = panel.frameAtX(Math.max(0, x))
                        if (frame === panel.dragFrame)
                            return
                        panel.dragFrame = frame
                        panel.activate(panel.currentTrackId(), frame)
                    }
                    onPressed: (mouse) => {
                        if (mouse.button === Qt.RightButton) {
                            rulerMenu.frame = panel.frameAtX(Math.max(0, mouse.x))
                            rulerMenu.popup()
                            return
                        }
                        if (AnimTrackManager.playing)
                            AnimTrackManager.stopPlay()
                        scrubbing(true)
                        follow(mouse.x)
                    }
                    onPositionChanged: (mouse) => {
                        if (pressed && panel.dragFrame >= 0)
                            follow(mouse.x)
                    }
                    onReleased: { panel.dragFrame = -1; scrubbing(false) }
                    onCanceled: { panel.dragFrame = -1; scrubbing(false) }
                    // The frames passed while scrubbing are drawn without
                    // their onion skins, which come back where it stops.
                    function scrubbing(on) {
                        const canvas = DraftPaintManager.paintView()
                        if (canvas)
                            canvas.setDragPlaying(on)
                    }
                }

                // The play range set from the frame under the pointer.
                Menu {
                    id: rulerMenu
                    objectName: "timelineRulerMenu"
                    property int frame: 0
                    MenuItem {
                        objectName: "rulerRangeStart"
                        text: qsTr("Play range starts here")
                        enabled: !AnimTrackManager.playing
                        onTriggered: {
                            panel.setRangeStart(rulerMenu.frame)
                            if (!panel.rangeOn)
                                panel.setRangeOn(true)
                        }
                    }
                    MenuItem {
                        objectName: "rulerRangeEnd"
                        text: qsTr("Play range ends here")
                        enabled: !AnimTrackManager.playing
                        onTriggered: {
                            panel.setRangeEnd(rulerMenu.frame)
                            if (!panel.rangeOn)
                                panel.setRangeOn(true)
                        }
                    }
                    MenuItem {
                        objectName: "rulerRangeOff"
                        text: qsTr("Play the whole timeline")
                        enabled: panel.rangeOn && !AnimTrackManager.playing
                        onTriggered: panel.setRangeOn(false)
                    }
                }
            }
        }

        // The tracks.
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            ListView {
                id: trackView
                objectName: "timelineTrackList"
                anchors.fill: parent
                anchors.bottomMargin: hScroll.height
                model: tracks
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                cacheBuffer: panel.rowHeight * 2
                onContentYChanged: tracks.contentY = contentY
                ScrollBar.vertical: ScrollBar { objectName: "timelineTrackScrollBar" }

                delegate: Item {
                    id: trackRow
                    required property var qtObject
                    required property int index
                    readonly property var track: qtObject
                    readonly property bool activeTrack: track !== null && track.trackId === AnimTrackManager.activeTrackId
                    objectName: "timelineTrack_" + index
                    width: trackView.width
                    height: panel.rowHeight

                    // Name, eye, opacity, tag colour and the track menu.
                    Rectangle {
                        id: header
                        objectName: "trackHeader_" + trackRow.index
                        width: panel.headerWidth
                        height: parent.height - 1
                        color: trackRow.activeTrack ? KitTheme.selectionColor : KitTheme.surfaceColor

                        readonly property var tagColours: [0, 0xFFE0443E, 0xFFF2B84B, 0xFF4CC38A, 0xFF00A2FF, 0xFFA070F0]
                        function tagCss(value) {
                            const v = value >>> 0
                            return v === 0 ? "transparent"
                                           : Qt.rgba(((v >>> 16) & 255) / 255, ((v >>> 8) & 255) / 255, (v & 255) / 255, 1)
                        }

                        Rectangle {
                            id: tag
                            objectName: "trackTag_" + trackRow.index
                            x: KitTheme.unit
                            width: KitTheme.unit * 2
                            height: parent.height - KitTheme.unit * 2
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 2
                            color: header.tagCss(trackRow.track ? trackRow.track.tagColor : 0)
                            border.width: 1
                            border.color: KitTheme.dividerColor
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -KitTheme.unit
                                // Each click takes the next tag colour.
                                onClicked: {
                                    const list = header.tagColours
                                    const now = list.indexOf(trackRow.track.tagColor >>> 0)
                                    trackRow.track.tagColor = list[(now + 1) % list.length] | 0
                                }
                            }
                        }

                        LayerIconButton {
                            id: eye
                            objectName: "trackEye_" + trackRow.index
                            x: KitTheme.unit * 4
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: trackRow.track && trackRow.track.visible ? "eye" : "eye-off"
                            tip: qsTr("Show or hide the track")
                            onClicked: trackRow.track.visible = !trackRow.track.visible
                        }

                        Text {
                            id: trackName
                            objectName: "trackName_" + trackRow.index
                            anchors.left: eye.right
                            anchors.leftMargin: KitTheme.unit
                            anchors.right: trackMenuButton.left
                            y: KitTheme.unit * 2
                            visible: !nameEditor.visible
                            elide: Text.ElideRight
                            color: KitTheme.textColor
                            font.pixelSize: KitTheme.fontPixelSize - 1
                            text: trackRow.track ? trackRow.track.name : ""
                            MouseArea {
                                anchors.fill: parent
                                onClicked: panel.activate(trackRow.track.trackId, AnimTrackManager.activeFrameIndex)
                                onDoubleClicked: nameEditor.start()
                            }
                        }
                        KitTextField {
                            id: nameEditor
                            objectName: "trackNameEditor_" + trackRow.index
                            anchors.left: trackName.left
                            anchors.right: trackName.right
                            y: KitTheme.unit
                            height: KitTheme.unit * 7
                            visible: false
                            font.pixelSize: KitTheme.fontPixelSize - 1
                            selectByMouse: true
                            function start() {
                                text = trackRow.track.name
                                visible = true
                                forceActiveFocus()
                                selectAll()
                            }
                            function finish() {
                                visible = false
                                panel.returnFocus()
                            }
                            onAccepted: {
                                const name = text.trim()
                                if (name.length > 0)
                                    trackRow.track.name = name
                                finish()
                            }
                            onActiveFocusChanged: if (!activeFocus) visible = false
                            Keys.onEscapePressed: finish()
                        }

                        KitSlider {
                            id: opacitySlider
                            objectName: "trackOpacity_" + trackRow.index
                            anchors.left: eye.right
                            anchors.right: trackMenuButton.left
                            anchors.bottom: parent.bottom
                            height: KitTheme.unit * 6
                            from: 0
                            to: 1
                            value: trackRow.track ? trackRow.track.alpha : 1
                            onMoved: trackRow.track.alpha = value
                            onPressedChanged: if (!pressed) trackRow.track.endAlpha(value)
                            ToolTip.visible: hovered || pressed
                            ToolTip.delay: 600
                            ToolTip.text: qsTr("Opacity %1%").arg(Math.round(value * 100))
                        }

                        LayerIconButton {
                            id: trackMenuButton
                            objectName: "trackMenuButton_" + trackRow.index
                            anchors.right: parent.right
                            anchors.rightMargin: KitTheme.unit
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "more"
                            tip: qsTr("Track actions")
                            onClicked: trackMenu.popup(trackMenuButton, 0, trackMenuButton.height)
                        }

                        KitMenu {
                            id: trackMenu
                            objectName: "trackMenu_" + trackRow.index
                            // Which track the menu acts on: the rows below
                            // name no track of their own.
                            Text {
                                objectName: "trackMenuTitle"
                                width: trackMenu.availableWidth
                                leftPadding: KitTheme.unit * 3
                                rightPadding: KitTheme.unit * 3
                                topPadding: KitTheme.unit * 2
                                bottomPadding: KitTheme.unit
                                text: trackRow.track ? qsTr("Track “%1”").arg(trackRow.track.name) : ""
                                color: KitTheme.secondaryTextColor
                                font.pixelSize: KitTheme.smallPixelSize
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            MenuSeparator {}
                            MenuItem {
                                objectName: "trackRename"
                                text: qsTr("Rename")
                                onTriggered: nameEditor.start()
                            }
                            MenuItem {
                                objectName: "trackDuplicate"
                                text: qsTr("Duplicate")
                                onTriggered: trackRow.track.copyAndPasteTrack()
                            }
                            MenuItem {
                                objectName: "trackCopy"
                                text: qsTr("Copy")
                                onTriggered: trackRow.track.copyTrack()
                            }
                            MenuItem {
                                objectName: "trackCut"
                                text: qsTr("Cut")
                                onTriggered: trackRow.track.cutTrack()
                            }
                            MenuItem {
                                objectName: "trackPaste"
                                text: qsTr("Paste here")
                                enabled: AnimTrackManager.canPaste
                                onTriggered: trackRow.track.pasteTrackOrFrame(trackRow.track.trackId,
                                                                              AnimTrackManager.activeFrameIndex)
                            }
                            MenuItem {
                                objectName: "trackMoveUp"
                                text: qsTr("Move up")
                                enabled: trackRow.index > 0
                                onTriggered: trackRow.track.animMoveTrack(trackRow.index, trackRow.index - 1)
                            }
                            MenuItem {
                                objectName: "trackMoveDown"
                                text: qsTr("Move down")
                                enabled: trackRow.index < tracks.count - 1
                                onTriggered: trackRow.track.animMoveTrack(trackRow.index, trackRow.index + 1)
                            }
                            MenuSeparator {}
                            MenuItem {
                                objectName: "trackInsertPosition"
                                text: AnimTrackManager.animAddFramePosCount === 1
                                      ? qsTr("Insert 1 empty position")
                                      : qsTr("Insert %1 empty positions").arg(AnimTrackManager.animAddFramePosCount)
                                onTriggered: AnimTrackManager.animAddFramePos(trackRow.track.trackId,
                                                                              AnimTrackManager.activeFrameIndex)
                            }
                            MenuItem {
                                objectName: "trackRemovePosition"
                                text: qsTr("Remove the frame position")
                                onTriggered: AnimTrackManager.animDeleteFramePos(trackRow.track.trackId,
                                                                                 AnimTrackManager.activeFrameIndex)
                            }
                            MenuSeparator {}
                            MenuItem {
                                objectName: "trackDelete"
                                text: qsTr("Delete track")
                                onTriggered: trackRow.track.deleteTrack()
                            }
                        }
                    }

                    // The frames of the track on the time axis.
                    Item {
                        id: cellsViewport
                        x: panel.headerWidth
                        width: panel.cellsWidth
                        height: parent.height - 1
                        clip: true

                        Item {
                            id: cells
                            x: -panel.scrollX
                            width: panel.contentWidth
                            height: parent.height

                            // The visible positions, empty or not.
                            Repeater {
                                model: panel.visibleFrames
                                Rectangle {
                                    required property int index
                                    readonly property int frame: panel.firstVisibleFrame + index
                                    objectName: "timelineCell_" + trackRow.index + "_" + frame
                                    x: frame * panel.cellWidth
                                    width: panel.cellWidth - 1
                                    height: cells.height
                                    color: frame < panel.timelineFrames || panel.timelineFrames === 0
                                           ? KitTheme.windowColor : Qt.darker(KitTheme.windowColor, 1.15)
                                    border.width: 1
                                    border.color: KitTheme.dividerColor
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: panel.activate(trackRow.track.trackId, parent.frame)
                                    }
                                }
                            }

                            // The clips: pictures with their thumbnail,
                            // sounds with their waveform.
                            Repeater {
                                model: trackRow.track ? trackRow.track.frames : null
                                delegate: Rectangle {
                                    id: clipCell
                                    required property var qtObject
                                    readonly property var frame: qtObject
                                    // The row's item goes before its cell when the clips are remade.
                                    readonly property int startFrame: frame ? frame.startFrame : 0
                                    readonly property int frameSpan: frame ? frame.frameSpan : 1
                                    readonly property bool isAudio: frame ? frame.isAudio : false
                                    readonly property bool onScreen: x + width >= panel.scrollX
                                                                     && x <= panel.scrollX + panel.cellsWidth
                                    readonly property bool active: trackRow.activeTrack
                                                                   && AnimTrackManager.activeFrameIndex >= startFrame
                                                                   && AnimTrackManager.activeFrameIndex < startFrame + frameSpan
                                    objectName: "timelineClip_" + trackRow.index + "_" + startFrame
                                    x: startFrame * panel.cellWidth
                                    width: frameSpan * panel.cellWidth - 1
                                    height: cells.height
                                    color: isAudio ? Qt.rgba(0.30, 0.76, 0.54, 0.35) : KitTheme.surfaceColor
                                    border.width: active ? 2 : 1
                                    border.color: active ? KitTheme.primaryColor : KitTheme.borderColor
                                    radius: 2

                                    // The picture goes to the item when either arrives: the
                                    // loaded item, the row's model or its picture.
                                    function pushThumb() {
                                        if (thumbLoader.item && frame)
                                            thumbLoader.item.source = frame.thumb
                                    }
                                    onFrameChanged: pushThumb()
                                    Connections {
                                        target: clipCell.frame ? clipCell.frame : null
                                        function onThumbChanged() { clipCell.pushThumb() }
                                    }

                                    Loader {
                                        id: thumbLoader
                                        objectName: "timelineThumb_" + trackRow.index + "_" + clipCell.startFrame
                                        x: 3
                                        y: 3
                                        width: Math.min(clipCell.height - 6, clipCell.width - 6)
                                        height: clipCell.height - 6
                                        active: clipCell.onScreen && !clipCell.isAudio
                                        // The drawing lies on the paper, as on the canvas.
                                        sourceComponent: ImageItem { preserveAspectFit: true; backdrop: "white" }
                                        onLoaded: clipCell.pushThumb()
                                    }

                                    Loader {
                                        anchors.fill: parent
                                        anchors.margins: 2
                                        active: clipCell.onScreen && clipCell.isAudio
                                        sourceComponent: Item {
                                            KitCanvas {
                                                id: wave
                                                objectName: "timelineWave_" + trackRow.index + "_" + clipCell.startFrame
                                                anchors.fill: parent
                                                // Bars drawn at the last paint.
                                                property int bars: 0
                                                readonly property var waves: clipCell.frame ? clipCell.frame.waveModel : null
                                                readonly property int waveCount: waves ? waves.count : 0
                                                onWaveCountChanged: requestPaint()
                                                onWidthChanged: requestPaint()
                                                onPaint: {
                                                    const ctx = getContext("2d")
                                                    ctx.reset()
                                                    const max = clipCell.frame ? clipCell.frame.maxWaveValue : 0
                                                    const perSec = AnimTrackManager.animFrameRate * panel.cellWidth
                                                    let drawn = 0
                                                    if (waves && max > 0 && perSec > 0) {
                                                        ctx.fillStyle = KitTheme.successColor
                                                        const mid = height / 2
                                                        for (let i = 0; i < waves.count; ++i) {
                                                            const w = waves.get(i)
                                                            if (!w)
                                                                continue
                                                            const x0 = (w.startSec - clipCell.frame.audioStartTime) * perSec
                                                            const x1 = (w.endSec - clipCell.frame.audioStartTime) * perSec
                                                            if (x1 < 0 || x0 > width)
                                                                continue
                                                            const h = Math.max(1, Math.min(1, w.waveData / max) * height)
                                                            ctx.fillRect(x0, mid - h / 2, Math.max(1, x1 - x0 - 0.5), h)
                                                            ++drawn
                                                        }
                                                    }
                                                    bars = drawn
                                                }
                                            }
                                            Text {
                                                x: KitTheme.unit
                                                y: 0
                                                width: parent.width - KitTheme.unit * 2
                                                elide: Text.ElideRight
                                                color: KitTheme.textColor
                                                font.pixelSize: KitTheme.smallPixelSize
                                                text: clipCell.frame ? clipCell.frame.name : ""
                                            }
                                        }
                                    }

                                    MouseArea {
                                        anchors.fill: parent
                                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                                        onClicked: (mouse) => {
                                            const at = clipCell.startFrame + Math.floor(mouse.x / panel.cellWidth)
                                            panel.activate(trackRow.track.trackId, at)
                                            if (mouse.button === Qt.RightButton)
                                                clipMenu.popup()
                                        }
                                    }

                                    // Where the pointer takes the edges; the
                                    // stretch itself runs in the panel.
                                    Rectangle {
                                        objectName: "timelineClipLeftEdge_" + trackRow.index + "_" + clipCell.startFrame
                                        anchors.left: parent.left
                                        width: KitTheme.unit
                                        height: parent.height
                                        color: clipCell.active ? KitTheme.primaryColor : KitTheme.borderColor
                                    }
                                    Rectangle {
                                        objectName: "timelineClipEdge_" + trackRow.index + "_" + clipCell.startFrame
                                        anchors.right: parent.right
                                        width: KitTheme.unit
                                        height: parent.height
                                        color: clipCell.active ? KitTheme.primaryColor : KitTheme.borderColor
                                    }
                                }
                            }
                        }
                    }

                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: KitTheme.dividerColor
                    }
                }

                // Drags on the clips: an edge stretches its clip (the left one
                // moves where it starts), the body carries it to another
                // place or track, and a press that does not move picks the
                // frame under it. It lives in the panel, not in a clip: the
                // clips are rebuilt while an edge moves.
                MouseArea {
                    id: stretchArea
                    objectName: "timelineStretchArea"
                    parent: trackView.contentItem
                    x: panel.headerWidth
                    y: 0
                    width: panel.cellsWidth
                    height: Math.max(trackView.contentHeight, trackView.height)
                    z: 10
                    clip: true
                    hoverEnabled: true
                    preventStealing: true
                    cursorShape: mode === "move" ? Qt.ClosedHandCursor
                               : mode !== "" || overEdge ? Qt.SizeHorCursor : Qt.ArrowCursor

                    // "" idle, "press" on a body not yet moved, "move",
                    // "left" or "right" while an edge is dragged.
                    property string mode: ""
                    property bool overEdge: false
                    property string trackId: ""
                    property int startFrame: 0
                    property int span: 0
                    property int pressFrame: 0
                    // How far the dragged edge may go, in frames of its track.
                    property int lowBound: 0
                    property int highBound: 0
                    property int sent: 0
                    property real pressX: 0
                    property real pressY: 0
                    // Where a carried clip would land.
                    property int targetRow: -1
                    property int targetFrame: 0

                    // The clip edge at the point: {track, clip, side}, side 0
                    // the left edge and 1 the right; null when none. Where a
                    // clip ends and the next starts, the side the pointer is on wins.
                    function edgeAt(x, y) {
                        const track = panel.trackAt(Math.floor(y / panel.rowHeight))
                        if (!track)
                            return null
                        const at = (x + panel.scrollX) / panel.cellWidth
                        const edge = Math.round(at)
                        if (Math.abs(at - edge) * panel.cellWidth > panel.edgeGrip)
                            return null
                        const ending = edge >= 1 ? tracks.activeFrameModel(track.trackId, edge - 1) : null
                        const endsHere = ending && ending.startFrame + ending.frameSpan === edge ? ending : null
                        const starting = tracks.activeFrameModel(track.trackId, edge)
                        const startsHere = starting && starting.startFrame === edge ? starting : null
                        if (at < edge)
                            return endsHere ? { track: track, clip: endsHere, side: 1 }
                                 : startsHere ? { track: track, clip: startsHere, side: 0 } : null
                        return startsHere ? { track: track, clip: startsHere, side: 0 }
                             : endsHere ? { track: track, clip: endsHere, side: 1 } : null
                    }
                    function clipAt(x, y) {
                        const track = panel.trackAt(Math.floor(y / panel.rowHeight))
                        if (!track)
                            return null
                        const clip = tracks.activeFrameModel(track.trackId, panel.frameAtX(x))
                        return clip ? { track: track, clip: clip } : null
                    }
                    // Sends the edge's step since the last one; the engine adds them up.
                    function stretchTo(x) {
                        const moved = Math.round((x - pressX) / panel.cellWidth)
                        let step = 0
                        if (mode === "right") {
                            const wanted = Math.max(1, Math.min(highBound - startFrame, span + moved))
                            step = wanted - span - sent
                        } else {
                            // The left edge: growing to the left is a positive count.
                            const start = Math.max(lowBound, Math.min(startFrame + span - 1, startFrame + moved))
                            step = startFrame - start - sent
                        }
                        if (step === 0)
                            return
                        AnimTrackManager.animChangeFrame(trackId, startFrame, mode === "left" ? 0 : 1, step, false)
                        sent += step
                    }
                    function carryTo(x, y) {
                        targetRow = Math.max(0, Math.min(tracks.count - 1, Math.floor(y / panel.rowHeight)))
                        targetFrame = Math.max(0, startFrame + Math.round((x - pressX) / panel.cellWidth))
                    }
                    function finish(cancelled) {
                        if (mode === "left" || mode === "right") {
                            AnimTrackManager.animChangeFrame(trackId, startFrame, mode === "left" ? 0 : 1, 0, true)
                        } else if (mode === "move" && !cancelled) {
                            const target = panel.trackAt(targetRow)
                            if (target && (target.trackId !== trackId || targetFrame !== startFrame)) {
                                AnimTrackManager.animMoveFrame(trackId, startFrame, target.trackId, targetFrame)
                                panel.activate(target.trackId, targetFrame)
                            }
                        } else if (mode === "press" && !cancelled) {
                            panel.activate(trackId, pressFrame)
                        }
                        mode = ""
                        trackId = ""
                        targetRow = -1
                    }

                    onPositionChanged: (mouse) => {
                        if (mode === "") {
                            overEdge = !AnimTrackManager.playing && edgeAt(mouse.x, mouse.y) !== null
                        } else if (mode === "left" || mode === "right") {
                            stretchTo(mouse.x)
                        } else if (mode === "move") {
                            carryTo(mouse.x, mouse.y)
                        } else if (mode === "press" && !AnimTrackManager.playing
                                   && Math.max(Math.abs(mouse.x - pressX), Math.abs(mouse.y - pressY)) >= panel.edgeGrip * 2) {
                            mode = "move"
                            carryTo(mouse.x, mouse.y)
                        }
                    }
                    onPressed: (mouse) => {
                        const edge = AnimTrackManager.playing ? null : edgeAt(mouse.x, mouse.y)
                        const body = edge ? null : clipAt(mouse.x, mouse.y)
                        // Elsewhere the cells and the clip's menu take it.
                        if (mouse.button !== Qt.LeftButton || (!edge && !body)) {
                            mouse.accepted = false
                            return
                        }
                        const hit = edge ? edge : body
                        trackId = hit.track.trackId
                        startFrame = hit.clip.startFrame
                        span = hit.clip.frameSpan
                        pressFrame = panel.frameAtX(mouse.x)
                        sent = 0
                        pressX = mouse.x
                        pressY = mouse.y
                        if (edge) {
                            mode = edge.side === 0 ? "left" : "right"
                            // Up to the neighbouring clips of the track, or
                            // the timeline's start; to the right without end.
                            const left = hit.track.frames.getNearestLeftFrame(startFrame)
                            lowBound = Math.max(0, left)
                            const next = hit.track.frames.getNearestRightFrame(startFrame)
                            highBound = next >= 2147483647 ? startFrame + 100000 : next
                            panel.activate(trackId, startFrame)
                        } else {
                            mode = "press"
                        }
                    }
                    onReleased: finish(false)
                    onCanceled: finish(true)
                    onExited: overEdge = false

                    // Where the carried clip lands.
                    Rectangle {
                        objectName: "timelineMoveGhost"
                        visible: stretchArea.mode === "move" && stretchArea.targetRow >= 0
                        x: stretchArea.targetFrame * panel.cellWidth - panel.scrollX
                        y: stretchArea.targetRow * panel.rowHeight
                        width: stretchArea.span * panel.cellWidth - 1
                        height: panel.rowHeight - 1
                        radius: 2
                        color: Qt.rgba(KitTheme.primaryColor.r, KitTheme.primaryColor.g, KitTheme.primaryColor.b, 0.25)
                        border.width: 2
                        border.color: KitTheme.primaryColor
                    }
                }

                WheelHandler {
                    target: null
                    acceptedModifiers: Qt.ShiftModifier
                    onWheel: (event) => {
                        const step = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                        panel.scrollTo(panel.scrollX - step / 120 * panel.cellWidth * 2)
                    }
                }
                WheelHandler {
                    target: null
                    acceptedModifiers: Qt.NoModifier
                    onWheel: (event) => {
                        if (event.angleDelta.x !== 0)
                            panel.scrollTo(panel.scrollX - event.angleDelta.x / 120 * panel.cellWidth * 2)
                        else
                            event.accepted = false
                    }
                }
            }

            // Where the clip being recorded lands: from the frame of the
            // press on its track, as long as it has recorded so far.
            Rectangle {
                objectName: "timelineRecordingClip"
                readonly property real startX: panel.headerWidth + panel.recordFrame * panel.cellWidth - panel.scrollX
                visible: panel.recording && panel.recordRow >= 0 && panel.recordFrame >= 0
                x: Math.max(panel.headerWidth, startX)
                y: panel.recordRow * panel.rowHeight - trackView.contentY + KitTheme.unit
                width: Math.max(KitTheme.unit, startX + Math.max(KitTheme.unit,
                           panel.recordSeconds * AnimTrackManager.animFrameRate * panel.cellWidth) - x)
                height: panel.rowHeight - KitTheme.unit * 2
                radius: KitTheme.radius
                color: Qt.rgba(KitTheme.dangerColor.r, KitTheme.dangerColor.g, KitTheme.dangerColor.b, 0.35)
                border.width: 2
                border.color: KitTheme.dangerColor

                // The sound heard so far, growing as it comes: a bar for
                // each peak over the time the peaks cover. Only the part
                // in view is drawn; a long recording is far wider.
                KitCanvas {
                    id: recordingWave
                    objectName: "timelineRecordingWave"
                    readonly property var peaks: AnimTrackManager.recordingPeaks
                    readonly property real waveWidth: AnimTrackManager.recordingWaveSeconds
                                                      * AnimTrackManager.animFrameRate * panel.cellWidth
                    // Where the wave starts, in this canvas.
                    readonly property real waveStart: parent.startX - parent.x
                    y: 2
                    width: Math.max(1, Math.min(parent.width, body.width - parent.x))
                    height: parent.height - 4
                    onPeaksChanged: requestPaint()
                    onWidthChanged: requestPaint()
                    onWaveStartChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const n = peaks.length
                        if (n === 0 || waveWidth <= 0)
                            return
                        ctx.fillStyle = KitTheme.dangerColor
                        const step = waveWidth / n
                        // Whole pixels: a quiet stretch still shows as a
                        // line of the wave's own colour.
                        const middle = Math.round(height / 2)
                        const first = Math.max(0, Math.floor(-waveStart / step))
                        const last = Math.min(n, Math.ceil((width - waveStart) / step))
                        for (let i = first; i < last; ++i) {
                            const h = Math.max(2, Math.round(peaks[i] * height / 2) * 2)
                            ctx.fillRect(Math.floor(waveStart + i * step), middle - h / 2, Math.max(1, Math.ceil(step)), h)
                        }
                    }
                }
            }

            // The play head across the rows.
            Rectangle {
                id: playHead
                objectName: "playHead"
                readonly property real centre: panel.headerWidth + (panel.headFrame + 0.5) * panel.cellWidth - panel.scrollX
                visible: centre >= panel.headerWidth && centre <= body.width
                x: centre - width / 2
                y: 0
                width: 2
                height: trackView.height
                color: KitTheme.dangerColor
            }

            ScrollBar {
                id: hScroll
                objectName: "timelineScrollBar"
                anchors.left: parent.left
                anchors.leftMargin: panel.headerWidth
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                orientation: Qt.Horizontal
                policy: ScrollBar.AlwaysOn
                size: panel.contentWidth > 0 ? Math.min(1, panel.cellsWidth / panel.contentWidth) : 1
                position: panel.contentWidth > 0 ? panel.scrollX / panel.contentWidth : 0
                onPositionChanged: if (active) panel.scrollTo(position * panel.contentWidth)
            }
        }
    }

    Menu {
        id: clipMenu
        objectName: "timelineClipMenu"
        MenuItem {
            objectName: "clipDuplicate"
            text: qsTr("Duplicate")
            onTriggered: AnimTrackManager.animCopyAndPasteFrame(panel.selection())
        }
        MenuItem {
            objectName: "clipCopy"
            text: qsTr("Copy")
            onTriggered: AnimTrackManager.animCopyFrame(panel.selection())
        }
        MenuItem {
            objectName: "clipCut"
            text: qsTr("Cut")
            onTriggered: AnimTrackManager.animCutFrame(panel.selection())
        }
        MenuItem {
            objectName: "clipPaste"
            text: qsTr("Paste")
            enabled: AnimTrackManager.canPaste
            onTriggered: panel.pasteHere()
        }
        MenuItem {
            objectName: "clipSplitSound"
            text: qsTr("Split the sound here")
            enabled: panel.splitEnabled
            onTriggered: panel.splitSound()
        }
        MenuSeparator {}
        MenuItem {
            objectName: "clipDelete"
            text: qsTr("Delete")
            onTriggered: AnimTrackManager.deleteFrame(panel.selection())
        }
    }

    KitFileDialog {
        id: soundDialog
        objectName: "timelineSoundDialog"
        title: qsTr("Import a sound")
        fileMode: KitFileDialog.OpenFile
        acceptLabel: qsTr("Import")
        nameFilters: [qsTr("Sounds (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)")]
        onAccepted: {
            const text = selectedFile.toString()
            AnimTrackManager.animAddSoundFrame(text.startsWith("file://") ? decodeURIComponent(text.substring(7)) : text)
        }
    }
}
