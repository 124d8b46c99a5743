import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0

// The frames of a frame-list draft (a GIF in the making) as a strip under
// the canvas, with the light table and the six sound rows under it. The
// strip follows the engine through AnimationManager; every button is one
// engine call.
Rectangle {
    id: panel
    objectName: "frameStripPanel"

    // The sound rows draw 54 pixels per frame; the strip uses the same step
    // so that a sound lines up with its frames.
    readonly property int cellWidth: 54
    readonly property int stripHeight: KitTheme.unit * 18
    readonly property int audioRowHeight: KitTheme.unit * 6
    readonly property int headerWidth: KitTheme.unit * 14
    readonly property var audioModels: [AnimationManager.audioModel1, AnimationManager.audioModel2,
                                        AnimationManager.audioModel3, AnimationManager.audioModel4,
                                        AnimationManager.audioModel5, AnimationManager.audioModel6]
    property int selectedIndex: 0
    property bool lightTable: false
    readonly property int frameCount: AnimationManager.model ? AnimationManager.model.count : 0
    readonly property alias strip: strip
    readonly property int rate: AnimationManager.frameRate

    // The engine's play time while a playback runs, in seconds on the axis.
    property real playTime: 0
    // The frame the running playback shows; -1 when nothing plays.
    readonly property int playingIndex: AnimationManager.running && frameCount > 0 && rate > 0
                                        ? Math.max(0, Math.min(frameCount - 1, Math.floor(playTime * rate + 1e-6)))
                                        : -1
    // The play position: the playing time, else the start of the chosen frame.
    readonly property real headSeconds: AnimationManager.running ? playTime : (rate > 0 ? selectedIndex / rate : 0)
    // A full refresh of the frame list is under way; its rows may lack their pictures.
    property bool refreshing: false

    // A frame or a sound is being dragged, or a sound is held. The sound
    // rows are not rebuilt under the pointer meanwhile; a rebuild asked for
    // waits until it lets go.
    property bool dragging: false
    property bool holdingSound: false
    property bool soundRowsStale: false
    property int frameDragFrom: -1
    property int frameDragTo: -1
    property real frameDragX: 0
    property QtObject frameDragModel: null
    property string soundDragUid: ""
    property int soundDragFrom: -1
    property int soundDragRow: -1
    property int soundDragX: 0
    property int soundDragWidth: 0

    implicitHeight: KitTheme.unit * 12 + stripHeight + audioRowHeight * 6 + KitTheme.unit * 4
    color: KitTheme.panelColor
    border.width: 1
    border.color: KitTheme.dividerColor

    function selectFrame(index) {
        if (index < 0 || index >= frameCount)
            return
        selectedIndex = index
        AnimationManager.changeActiveFrame(index)
        // The frame shows its own set of layers.
        AnimationManager.refreshLayer()
    }

    function moveFrameTo(from, to) {
        if (from === to || from < 0 || to < 0 || from >= frameCount || to >= frameCount)
            return
        // Shown at its new place at once; the engine's report confirms it.
        AnimationManager.model.move(from, to)
        AnimationManager.moveFrame(from, to)
        selectedIndex = to
    }

    function moveSelected(step) {
        moveFrameTo(selectedIndex, selectedIndex + step)
    }

    function deleteSelected() {
        const index = selectedIndex
        if (index < 0 || index >= frameCount || frameCount < 2)
            return
        // The engine takes the frame's id from the row, so it is asked first;
        // the row then goes at once and the engine's report confirms it.
        AnimationManager.deleteFrame(index)
        AnimationManager.model.remove(index)
        selectedIndex = Math.max(0, Math.min(index, frameCount - 1))
    }

    // The strip's rate is the one the engine holds (the sound rows' pixels
    // follow the property).
    function syncRate() {
        const engineRate = AnimationManager.getFrameRate()
        if (engineRate > 0 && engineRate !== AnimationManager.frameRate)
            AnimationManager.frameRate = engineRate
    }

    function setRate(value) {
        AnimationManager.setFrameRate(value)
        syncRate()
    }

    function togglePlay() {
        if (AnimationManager.running) {
            AnimationManager.stop()
            return
        }
        // The engine plays at its own rate; the step and the end follow it.
        const engineRate = AnimationManager.getFrameRate()
        if (engineRate <= 0 || frameCount === 0)
            return
        playTime = 0
        AnimationManager.startPlay(0, frameCount / engineRate, 1 / engineRate, false)
    }

    // --- Dragging a frame to another place ---

    function beginFrameDrag(index, frame) {
        frameDragFrom = index
        frameDragTo = index
        frameDragModel = frame
        dragging = true
        dragPicture.source = frame ? frame.thumb : dragPicture.source
        // A picture of the frame rides with the pointer.
        if (frame)
            frame.updateThumb()
    }

    function frameDragAt(contentX) {
        frameDragX = contentX
        frameDragTo = Math.max(0, Math.min(frameCount - 1, Math.floor(contentX / cellWidth)))
    }

    function endFrameDrag(drop) {
        const from = frameDragFrom
        const to = frameDragTo
        frameDragFrom = -1
        frameDragTo = -1
        frameDragModel = null
        dragging = false
        if (drop)
            moveFrameTo(from, to)
        if (soundRowsStale)
            Qt.callLater(panel.rebuildSoundRows)
    }

    // --- Sounds ---

    function soundByUid(uid, row) {
        const rows = row >= 0 && row < audioModels.length ? [row] : []
        for (let r = 0; r < audioModels.length; ++r) {
            if (r !== row)
                rows.push(r)
        }
        for (const r of rows) {
            const list = audioModels[r]
            for (let i = 0; list && i < list.count; ++i) {
                const audio = list.get(i)
                if (audio && audio.frameId === uid)
                    return audio
            }
        }
        return null
    }

    function soundRowOf(uid) {
        for (let r = 0; r < audioModels.length; ++r) {
            const list = audioModels[r]
            for (let i = 0; list && i < list.count; ++i) {
                const audio = list.get(i)
                if (audio && audio.frameId === uid)
                    return r
            }
        }
        return -1
    }

    function soundUids() {
        const uids = []
        for (const list of audioModels) {
            for (let i = 0; list && i < list.count; ++i) {
                const audio = list.get(i)
                if (audio)
                    uids.push(audio.frameId)
            }
        }
        return uids
    }

    function rebuildSoundRows() {
        if (dragging || holdingSound) {
            soundRowsStale = true
            return
        }
        soundRowsStale = false
        AnimationManager.updateAudioFrame()
    }

    // Puts a sound at x pixels on a row and commits it to the engine. The
    // engine sends no report of a move, so the clip is shown on its new row
    // at once through a copy of its model.
    function placeSound(audio, fromRow, x, toRow) {
        if (!audio || toRow < 0 || toRow >= audioModels.length)
            return
        if (x === audio.realPosition && toRow === fromRow && !audio.isNew)
            return
        const uid = audio.frameId
        audio.realPosition = Math.max(0, x)
        AnimationManager.moveAudioTrackSlice(audio, toRow)
        audio.isNew = false
        if (toRow !== fromRow) {
            AnimationManager.copyAudioModel(toRow, audio)
            // The old row's clip may still hold the pointer that dropped it.
            Qt.callLater(panel.dropFromRow, fromRow, uid)
        }
    }

    function dropFromRow(row, uid) {
        const list = audioModels[row]
        for (let i = 0; list && i < list.count; ++i) {
            const audio = list.get(i)
            if (audio && audio.frameId === uid) {
                list.remove(i)
                return
            }
        }
    }

    function beginSoundDrag(audio, row) {
        soundDragUid = audio.frameId
        soundDragFrom = row
        soundDragRow = row
        soundDragX = audio.realPosition
        soundDragWidth = audio.width
        dragging = true
    }

    function soundDragAt(dx, row) {
        const audio = soundByUid(soundDragUid, soundDragFrom)
        if (!audio)
            return
        soundDragX = Math.max(0, Math.round(audio.realPosition + dx))
        soundDragRow = Math.max(0, Math.min(audioModels.length - 1, row))
    }

    function endSoundDrag(drop) {
        const audio = soundByUid(soundDragUid, soundDragFrom)
        const from = soundDragFrom
        const row = soundDragRow
        const x = soundDragX
        soundDragUid = ""
        soundDragFrom = -1
        soundDragRow = -1
        dragging = false
        if (drop && audio)
            placeSound(audio, from, x, row)
    }

    function letGoOfSound() {
        holdingSound = false
        if (soundRowsStale)
            Qt.callLater(panel.rebuildSoundRows)
    }

    // --- Trimming a sound by its edges ---

    property real trimPressX: 0
    property int trimFromX: 0
    property int trimFromWidth: 0
    property real trimFromAudioStart: 0
    property bool trimStarted: false

    function beginTrim(audio, x) {
        if (!audio)
            return
        holdingSound = true
        trimPressX = x
        trimFromX = audio.realPosition
        trimFromWidth = audio.width
        trimFromAudioStart = audio.audioStartTime
        trimStarted = false
    }

    // Pixels of the rows per second of sound at the strip's rate.
    function pixelsPerSecond() {
        return cellWidth * Math.max(1, rate)
    }

    function trimTo(audio, leftEdge, x) {
        if (!audio || AnimationManager.running)
            return
        const perSec = pixelsPerSecond()
        const shortest = Math.max(2, Math.round(perSec * 0.2))
        // Up to the file's end on the right, its start on the left.
        const longest = audio.audioTotalDuration > 0
                        ? Math.round((audio.audioTotalDuration - trimFromAudioStart) * perSec) : 1000000
        let dx = Math.round(x - trimPressX)
        if (leftEdge) {
            dx = Math.max(dx, -trimFromX, -Math.round(trimFromAudioStart * perSec))
            dx = Math.min(dx, trimFromWidth - shortest)
            audio.realPosition = trimFromX + dx
            audio.width = trimFromWidth - dx
            audio.audioStartTime = Math.max(0, trimFromAudioStart + dx / perSec)
        } else {
            audio.width = Math.max(shortest, Math.min(longest, trimFromWidth + dx))
        }
        AnimationManager.changeAudioSize(audio, !trimStarted, false)
        trimStarted = true
    }

    function endTrim(audio) {
        if (audio && trimStarted)
            AnimationManager.changeAudioSize(audio, false, true)
        trimStarted = false
        letGoOfSound()
    }

    function canSplit(audio) {
        return audio !== null && headSeconds > audio.startTime + 0.05
               && headSeconds < audio.startTime + audio.duration - 0.05
    }

    function splitSound(uid, row) {
        const audio = soundByUid(uid, row)
        if (audio)
            AnimationManager.separateAudioTrackSlice(audio, headSeconds)
    }

    // The copy starts where the original ends and waits unplaced, its
    // history step still open, until it is placed: on the original's row.
    function duplicateSound(uid, row) {
        const audio = soundByUid(uid, row)
        if (!audio)
            return
        const before = soundUids()
        AnimationManager.copyAudioTrackSlice(audio, audio.startTime + audio.duration)
        for (let r = 0; r < audioModels.length; ++r) {
            const list = audioModels[r]
            for (let i = 0; list && i < list.count; ++i) {
                const copy = list.get(i)
                if (copy && before.indexOf(copy.frameId) < 0) {
                    placeSound(copy, r, copy.realPosition, row)
                    return
                }
            }
        }
    }

    function renameSound(uid, row, name) {
        const audio = soundByUid(uid, row)
        const text = name.trim()
        // The model hands a new name on to the engine.
        if (audio && text.length > 0)
            audio.name = text
    }

    function setSoundVolume(uid, row, value) {
        const audio = soundByUid(uid, row)
        if (audio)
            audio.volume = value
    }

    function deleteSound(uid, row) {
        const audio = soundByUid(uid, row)
        if (audio)
            AnimationManager.deleteAudioSlice(audio)
    }

    function openSoundMenu(audio, row, item, x, y) {
        if (!audio || AnimationManager.running)
            return
        soundMenu.uid = audio.frameId
        soundMenu.row = row
        soundMenu.splittable = canSplit(audio)
        // Placed on the panel: the clip itself goes with the next rebuild.
        const at = item.mapToItem(panel, x, y)
        soundMenu.popup(panel, at.x, at.y)
    }

    onVisibleChanged: {
        if (visible) {
            AnimationManager.init()
            lightTable = AnimationManager.getTouguangtaiState()
        } else if (AnimationManager.running) {
            AnimationManager.stop()
        }
    }
    Component.onCompleted: {
        if (visible) {
            AnimationManager.init()
            lightTable = AnimationManager.getTouguangtaiState()
        }
    }
    // Closing the strip ends its playback; the draw screen releases the rest.
    Component.onDestruction: {
        if (AnimationManager.recording)
            AnimationManager.stopRecord()
        if (AnimationManager.running)
            AnimationManager.stop()
    }
    onPlayingIndexChanged: {
        if (playingIndex >= 0)
            strip.positionViewAtIndex(playingIndex, ListView.Contain)
    }

    Connections {
        target: AnimationManager
        function onActiveIndexChanged(index) { panel.selectedIndex = index }
        // A report still on its way after a stop moves nothing.
        function onPlayChanged(timeSec) {
            if (AnimationManager.running)
                panel.playTime = timeSec
        }
        function onRunningChanged() {
            if (!AnimationManager.running)
                panel.playTime = 0
        }
        function onUpdateFrameStartChanged() { panel.refreshing = true }
        function onUpdateFrameEndChanged() {
            panel.refreshing = false
            panel.syncRate()
            if (panel.selectedIndex >= panel.frameCount)
                panel.selectedIndex = Math.max(0, panel.frameCount - 1)
        }
    }
    // The engine reports no sound change when a sound edit is undone or
    // redone: the rows read the slices again whenever the history changes.
    Connections {
        target: DraftPaintManager.paintView()
        function onUndoRedoStateChanged(canUndo, canRedo) { panel.rebuildSoundRows() }
    }

    component ToolButton: LayerIconButton {
        Layout.alignment: Qt.AlignVCenter
    }
    component Caption: Text {
        Layout.alignment: Qt.AlignVCenter
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.smallPixelSize
    }
    component PopupFrame: Rectangle {
        radius: KitTheme.radius * 2
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 1
        spacing: KitTheme.unit

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: KitTheme.unit * 10
            color: KitTheme.panelHeaderColor

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: KitTheme.unit * 2
                anchors.rightMargin: KitTheme.unit * 2
                spacing: KitTheme.unit

                ToolButton {
                    objectName: "frameStripPlay"
                    iconName: AnimationManager.running ? "stop" : "play"
                    tip: AnimationManager.running ? qsTr("Stop") : qsTr("Play")
                    checked: AnimationManager.running
                    enabled: AnimationManager.running || panel.frameCount > 0
                    onClicked: panel.togglePlay()
                }
                Caption { text: qsTr("FPS") }
                KitSpinBox {
                    objectName: "frameStripFps"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: KitTheme.unit * 26
                    implicitHeight: KitTheme.unit * 7
                    font.pixelSize: KitTheme.smallPixelSize
                    editable: true
                    enabled: !AnimationManager.running
                    from: 1
                    to: 60
                    value: AnimationManager.frameRate
                    onValueModified: panel.setRate(value)
                }
                KitComboBox {
                    objectName: "frameStripPlays"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: KitTheme.unit * 24
                    implicitHeight: KitTheme.unit * 7
                    font.pixelSize: KitTheme.smallPixelSize
                    enabled: !AnimationManager.running
                    // How often a preview plays the frames; 0 (and the unset -1) loops.
                    readonly property var counts: [0, 1, 2, 3]
                    model: [qsTr("Loop"), qsTr("Once"), qsTr("Twice"), qsTr("3 times")]
                    currentIndex: Math.max(0, counts.indexOf(Math.max(0, AnimationManager.gifPreviewCount)))
                    onActivated: (index) => AnimationManager.gifPreviewCount = counts[index]
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("How often the preview plays")
                }
                ToolButton {
                    objectName: "frameStripAdd"
                    iconName: "frame-add"
                    tip: qsTr("Add a frame")
                    enabled: !AnimationManager.working && !AnimationManager.running
                    onClicked: AnimationManager.addFrame()
                }
                ToolButton {
                    objectName: "frameStripAddFromLayers"
                    iconName: "duplicate"
                    tip: qsTr("Add a frame of the layers shown now")
                    enabled: !AnimationManager.working && !AnimationManager.running
                    onClicked: {
                        AnimationManager.addNewFrameFromCurrentLayers()
                        AnimationManager.refreshLayer()
                    }
                }
                ToolButton {
                    objectName: "frameStripDelete"
                    iconName: "delete"
                    tip: qsTr("Delete the frame")
                    enabled: !AnimationManager.working && !AnimationManager.running && panel.frameCount > 1
                    onClicked: panel.deleteSelected()
                }
                ToolButton {
                    objectName: "frameStripMoveLeft"
                    iconName: "back"
                    tip: qsTr("Move the frame earlier")
                    enabled: !AnimationManager.running && panel.selectedIndex > 0
                    onClicked: panel.moveSelected(-1)
                }
                ToolButton {
                    objectName: "frameStripMoveRight"
                    iconName: "back"
                    rotation: 180
                    tip: qsTr("Move the frame later")
                    enabled: !AnimationManager.running && panel.selectedIndex < panel.frameCount - 1
                    onClicked: panel.moveSelected(1)
                }
                ToolButton {
                    objectName: "frameStripCover"
                    iconName: "check"
                    tip: qsTr("Use as the cover")
                    checked: AnimationManager.coverFrameIndex === panel.selectedIndex
                    enabled: !AnimationManager.running
                    onClicked: AnimationManager.setCoverFrameIndex(panel.selectedIndex)
                }
                Rectangle {
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 1
                    implicitHeight: KitTheme.unit * 5
                    color: KitTheme.dividerColor
                }
                ToolButton {
                    objectName: "frameStripLightTable"
                    iconName: "light-table"
                    tip: qsTr("Light table")
                    checkable: true
                    checked: panel.lightTable
                    onToggled: {
                        panel.lightTable = checked
                        AnimationManager.setTouguangtaiState(checked)
                    }
                }
                KitSlider {
                    objectName: "frameStripLightOpacity"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: KitTheme.unit * 28
                    from: 0
                    to: 1
                    enabled: panel.lightTable
                    value: AnimationManager.touguangtaiOpacity
                    // While the handle is held the canvas shows each step;
                    // the setting is kept once it is let go.
                    onMoved: {
                        if (pressed)
                            AnimationManager.setTouguangtaiOpacity(value)
                        else
                            AnimationManager.touguangtaiOpacity = value
                    }
                    onPressedChanged: {
                        if (!pressed)
                            AnimationManager.touguangtaiOpacity = value
                    }
                    ToolTip.visible: hovered || pressed
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Light table opacity %1%").arg(Math.round(value * 100))
                }
                ToolButton {
                    objectName: "frameStripImportSound"
                    iconName: "sound"
                    tip: qsTr("Import a sound")
                    enabled: !AnimationManager.running
                    onClicked: soundDialog.open()
                }
                ToolButton {
                    objectName: "frameStripRecord"
                    iconName: "record"
                    tip: AnimationManager.recording ? qsTr("Stop recording") : qsTr("Record a sound")
                    checked: AnimationManager.recording
                    enabled: (AnimationManager.recording && !stripRecordSave.saving)
                             || (!AnimationManager.recording && !AnimationManager.running)
                    // The recorded sound starts at the play position.
                    onClicked: {
                        if (AnimationManager.recording)
                            stripRecordSave.begin()
                        else
                            AnimationManager.startRecord(panel.headSeconds)
                    }
                    RecordSaveStep {
                        id: stripRecordSave
                        objectName: "frameStripRecordSave"
                        onStopNow: AnimationManager.stopRecord()
                    }
                    Connections {
                        target: AnimationManager
                        function onRecordingChanged() {
                            if (!AnimationManager.recording)
                                stripRecordSave.drop()
                        }
                    }
                }
                Text {
                    objectName: "frameStripRecordSaving"
                    Layout.alignment: Qt.AlignVCenter
                    visible: stripRecordSave.saving
                    color: KitTheme.dangerColor
                    font.pixelSize: KitTheme.smallPixelSize
                    font.bold: true
                    text: qsTr("Saving the recording…")
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "frameStripCount"
                    Layout.alignment: Qt.AlignVCenter
                    color: KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.smallPixelSize
                    text: qsTr("%n frame(s)", "", panel.frameCount)
                }
            }
        }

        ListView {
            id: strip
            objectName: "frameStrip"
            Layout.fillWidth: true
            Layout.leftMargin: panel.headerWidth
            implicitHeight: panel.stripHeight
            orientation: ListView.Horizontal
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: AnimationManager.model
            ScrollBar.horizontal: ScrollBar { objectName: "frameStripScrollBar" }

            delegate: Rectangle {
                id: cell
                required property int index
                required property var frameObject
                readonly property bool selected: panel.selectedIndex === index
                readonly property bool playing: panel.playingIndex === index
                objectName: "frameStripCell_" + index
                width: panel.cellWidth
                height: strip.height - KitTheme.unit * 2
                color: KitTheme.surfaceColor
                opacity: panel.frameDragFrom === index ? 0.4 : (panel.refreshing ? 0.7 : 1)
                border.width: selected || playing ? 2 : 1
                border.color: playing ? KitTheme.warningColor : selected ? KitTheme.primaryColor : KitTheme.borderColor

                OrvFrameThumbView {
                    id: thumb
                    objectName: "frameStripThumb_" + cell.index
                    anchors.fill: parent
                    anchors.margins: 3
                    anchors.bottomMargin: KitTheme.unit * 4
                    listView: strip
                    frameModel: cell.frameObject
                }
                Connections {
                    target: AnimationManager.model
                    function onThumbnailEpochChanged() {
                        thumb.viewUpdateWithReason("epoch", AnimationManager.model.thumbnailEpoch, cell.index)
                    }
                }
                Rectangle {
                    objectName: "frameStripPlayMark_" + cell.index
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: 3
                    visible: cell.playing
                    color: KitTheme.warningColor
                }
                Text {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: AnimationManager.coverFrameIndex === cell.index ? KitTheme.primaryColor : KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.smallPixelSize
                    text: cell.index + 1
                }
                MouseArea {
                    anchors.fill: parent
                    // A drag along the strip reorders; the list does not flick under it.
                    preventStealing: true
                    property real pressX: 0
                    property bool moved: false
                    onPressed: (mouse) => {
                        pressX = mouse.x
                        moved = false
                    }
                    onPositionChanged: (mouse) => {
                        if (AnimationManager.running || panel.frameCount < 2)
                            return
                        if (!moved && Math.abs(mouse.x - pressX) < KitTheme.unit * 2)
                            return
                        if (!moved) {
                            moved = true
                            panel.beginFrameDrag(cell.index, cell.frameObject)
                        }
                        panel.frameDragAt(mapToItem(strip.contentItem, mouse.x, mouse.y).x)
                    }
                    onReleased: {
                        if (moved)
                            panel.endFrameDrag(true)
                    }
                    onCanceled: {
                        if (moved)
                            panel.endFrameDrag(false)
                        moved = false
                    }
                    onClicked: {
                        if (!moved)
                            panel.selectFrame(cell.index)
                    }
                }
            }
        }

        // The six sound rows on the strip's time axis.
        Item {
            id: soundArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Repeater {
                model: 6
                Item {
                    id: audioRow
                    required property int index
                    readonly property var slices: panel.audioModels[index]
                    objectName: "audioRow_" + index
                    y: index * panel.audioRowHeight
                    width: parent.width
                    height: panel.audioRowHeight

                    Text {
                        width: panel.headerWidth
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        color: KitTheme.secondaryTextColor
                        font.pixelSize: KitTheme.smallPixelSize
                        text: qsTr("Sound %1").arg(audioRow.index + 1)
                    }
                    Item {
                        x: panel.headerWidth
                        width: parent.width - panel.headerWidth
                        height: parent.height - 1
                        clip: true
                        Rectangle {
                            anchors.fill: parent
                            color: panel.soundDragRow === audioRow.index ? KitTheme.hoverColor : KitTheme.windowColor
                        }
                        Repeater {
                            model: audioRow.slices
                            Rectangle {
                                id: slice
                                required property var qtObject
                                required property int index
                                readonly property var audio: qtObject
                                objectName: "audioClip_" + audioRow.index + "_" + index
                                x: (audio ? audio.realPosition : 0) - strip.contentX
                                width: Math.max(2, audio ? audio.width : 0)
                                height: parent.height
                                radius: 2
                                opacity: audio && panel.soundDragUid === audio.frameId ? 0.4 : 1
                                color: Qt.rgba(0.30, 0.76, 0.54, 0.3)
                                border.width: audio && audio.isNew ? 2 : 1
                                border.color: audio && audio.isNew ? KitTheme.warningColor : KitTheme.successColor
                                KitCanvas {
                                    objectName: "audioWave_" + audioRow.index + "_" + slice.index
                                    anchors.fill: parent
                                    property int bars: 0
                                    readonly property var waves: slice.audio ? slice.audio.waveModel : null
                                    readonly property int waveCount: waves ? waves.count : 0
                                    onWaveCountChanged: requestPaint()
                                    onWidthChanged: requestPaint()
                                    onPaint: {
                                        const ctx = getContext("2d")
                                        ctx.reset()
                                        const max = slice.audio ? slice.audio.maxWaveValue : 0
                                        const seconds = slice.audio ? slice.audio.duration : 0
                                        let drawn = 0
                                        if (waves && max > 0 && seconds > 0) {
                                            ctx.fillStyle = KitTheme.successColor
                                            const perSec = width / seconds
                                            const mid = height / 2
                                            for (let i = 0; i < waves.count; ++i) {
                                                const w = waves.get(i)
                                                if (!w)
                                                    continue
                                                const x0 = (w.startSec - slice.audio.audioStartTime) * perSec
                                                const x1 = (w.endSec - slice.audio.audioStartTime) * perSec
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
                                    anchors.left: parent.left
                                    anchors.leftMargin: KitTheme.unit
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    elide: Text.ElideRight
                                    color: KitTheme.textColor
                                    font.pixelSize: KitTheme.smallPixelSize - 1
                                    text: slice.audio ? slice.audio.name : ""
                                }
                                // A drag moves the sound in time and to another row; a
                                // right click (or a long press) opens its actions.
                                MouseArea {
                                    anchors.fill: parent
                                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                                    preventStealing: true
                                    property point pressAt
                                    property bool moved: false
                                    onPressed: (mouse) => {
                                        pressAt = Qt.point(mouse.x, mouse.y)
                                        moved = false
                                        panel.holdingSound = true
                                    }
                                    onPositionChanged: (mouse) => {
                                        if (!(pressedButtons & Qt.LeftButton) || AnimationManager.running || !slice.audio)
                                            return
                                        const dx = mouse.x - pressAt.x
                                        const dy = mouse.y - pressAt.y
                                        if (!moved && Math.abs(dx) < KitTheme.unit * 2 && Math.abs(dy) < KitTheme.unit * 2)
                                            return
                                        if (!moved) {
                                            moved = true
                                            panel.beginSoundDrag(slice.audio, audioRow.index)
                                        }
                                        panel.soundDragAt(dx, audioRow.index + Math.floor((pressAt.y + dy) / panel.audioRowHeight))
                                    }
                                    onReleased: {
                                        if (moved)
                                            panel.endSoundDrag(true)
                                        panel.letGoOfSound()
                                    }
                                    onCanceled: {
                                        if (moved)
                                            panel.endSoundDrag(false)
                                        moved = false
                                        panel.letGoOfSound()
                                    }
                                    onClicked: (mouse) => {
                                        if (mouse.button === Qt.RightButton && !moved)
                                            panel.openSoundMenu(slice.audio, audioRow.index, slice, mouse.x, mouse.y)
                                    }
                                    onPressAndHold: (mouse) => {
                                        if (!moved)
                                            panel.openSoundMenu(slice.audio, audioRow.index, slice, mouse.x, mouse.y)
                                    }
                                }
                                // The edges trim the sound: the left one where it
                                // starts (and from where in the file it plays), the
                                // right one where it ends; one drag is one step.
                                Repeater {
                                    model: 2
                                    MouseArea {
                                        required property int index
                                        readonly property bool leftEdge: index === 0
                                        objectName: "audioTrim" + (leftEdge ? "Left_" : "Right_") + audioRow.index
                                                    + "_" + slice.index
                                        x: leftEdge ? 0 : slice.width - width
                                        width: Math.min(KitTheme.unit * 2, slice.width / 3)
                                        height: slice.height
                                        z: 1
                                        enabled: !AnimationManager.running
                                        preventStealing: true
                                        cursorShape: Qt.SizeHorCursor
                                        onPressed: (mouse) => panel.beginTrim(slice.audio, mapToItem(panel, mouse.x, 0).x)
                                        onPositionChanged: (mouse) => {
                                            if (pressed)
                                                panel.trimTo(slice.audio, leftEdge, mapToItem(panel, mouse.x, 0).x)
                                        }
                                        onReleased: panel.endTrim(slice.audio)
                                        onCanceled: panel.endTrim(slice.audio)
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
            }

            // The dragged sound where it would land.
            Rectangle {
                objectName: "frameStripSoundGhost"
                visible: panel.soundDragUid.length > 0
                x: panel.headerWidth + panel.soundDragX - strip.contentX
                y: Math.max(0, panel.soundDragRow) * panel.audioRowHeight
                width: Math.max(2, panel.soundDragWidth)
                height: panel.audioRowHeight - 1
                radius: 2
                color: "transparent"
                border.width: 2
                border.color: KitTheme.primaryColor
            }
        }
    }

    // The play position over the frames and the sound rows.
    Rectangle {
        objectName: "frameStripPlayHead"
        readonly property real axisX: column.x + strip.x - strip.contentX
        x: axisX + panel.headSeconds * panel.rate * panel.cellWidth - width / 2
        y: column.y + strip.y
        width: 2
        height: column.height - strip.y
        z: 2
        visible: panel.frameCount > 0 && panel.rate > 0 && x + width / 2 >= column.x + strip.x
                 && x + width / 2 <= column.x + strip.x + strip.width
        color: AnimationManager.running ? KitTheme.warningColor : KitTheme.primaryColor
    }

    // Where a dragged frame would go, and a picture of it under the pointer.
    Rectangle {
        objectName: "frameStripDropMark"
        visible: panel.frameDragFrom >= 0
        x: column.x + strip.x - strip.contentX
           + (panel.frameDragTo > panel.frameDragFrom ? panel.frameDragTo + 1 : panel.frameDragTo) * panel.cellWidth - 1
        y: column.y + strip.y
        width: 2
        height: strip.height
        z: 3
        color: KitTheme.primaryColor
    }
    ImageItem {
        id: dragPicture
        objectName: "frameStripDragPicture"
        visible: panel.frameDragFrom >= 0
        x: column.x + strip.x - strip.contentX + panel.frameDragX - width / 2
        y: column.y + strip.y + KitTheme.unit * 2
        width: panel.cellWidth - 6
        height: panel.stripHeight - KitTheme.unit * 8
        z: 3
        opacity: 0.8
        preserveAspectFit: true
        backdrop: "white"
    }
    Connections {
        target: panel.frameDragModel
        function onThumbChanged() {
            if (panel.frameDragModel)
                dragPicture.source = panel.frameDragModel.thumb
        }
    }

    Menu {
        id: soundMenu
        objectName: "frameStripSoundMenu"
        property string uid: ""
        property int row: -1
        property bool splittable: false
        // A window the menu leads to opens once the menu has gone, so that
        // the menu's handing back of the focus does not take it from the window.
        property var followUp: null
        onClosed: {
            const next = followUp
            followUp = null
            if (next)
                next(uid, row)
        }
        MenuItem {
            objectName: "soundMenuSplit"
            text: qsTr("Split at the play position")
            enabled: soundMenu.splittable
            onTriggered: panel.splitSound(soundMenu.uid, soundMenu.row)
        }
        MenuItem {
            objectName: "soundMenuDuplicate"
            text: qsTr("Duplicate")
            onTriggered: panel.duplicateSound(soundMenu.uid, soundMenu.row)
        }
        MenuItem {
            objectName: "soundMenuRename"
            text: qsTr("Rename…")
            onTriggered: soundMenu.followUp = renamePopup.start
        }
        MenuItem {
            objectName: "soundMenuVolume"
            text: qsTr("Volume…")
            onTriggered: soundMenu.followUp = volumePopup.start
        }
        MenuSeparator {}
        MenuItem {
            objectName: "soundMenuDelete"
            text: qsTr("Delete")
            onTriggered: panel.deleteSound(soundMenu.uid, soundMenu.row)
        }
    }

    Popup {
        id: renamePopup
        objectName: "frameStripRenameSound"
        property string uid: ""
        property int row: -1
        x: (panel.width - width) / 2
        y: column.y + strip.y
        padding: KitTheme.unit * 3
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: PopupFrame {}
        function start(uid, row) {
            const audio = panel.soundByUid(uid, row)
            if (!audio)
                return
            renamePopup.uid = uid
            renamePopup.row = row
            nameField.text = audio.name
            open()
        }
        onOpened: {
            nameField.forceActiveFocus()
            nameField.selectAll()
        }
        function accept() {
            panel.renameSound(uid, row, nameField.text)
            close()
        }
        contentItem: RowLayout {
            spacing: KitTheme.unit * 2
            KitTextField {
                id: nameField
                objectName: "frameStripSoundName"
                implicitWidth: KitTheme.unit * 50
                font.pixelSize: KitTheme.fontPixelSize
                selectByMouse: true
                onAccepted: renamePopup.accept()
            }
            KitButton {
                objectName: "frameStripSoundNameOk"
                text: qsTr("Rename")
                highlighted: true
                enabled: nameField.text.trim().length > 0
                onClicked: renamePopup.accept()
            }
        }
    }

    Popup {
        id: volumePopup
        objectName: "frameStripVolumePopup"
        property string uid: ""
        property int row: -1
        x: (panel.width - width) / 2
        y: column.y + strip.y
        padding: KitTheme.unit * 3
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: PopupFrame {}
        function start(uid, row) {
            const audio = panel.soundByUid(uid, row)
            if (!audio)
                return
            volumePopup.uid = uid
            volumePopup.row = row
            volumeSlider.value = audio.volume
            open()
        }
        contentItem: RowLayout {
            spacing: KitTheme.unit * 2
            Text {
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.smallPixelSize
                text: qsTr("Volume")
            }
            KitSlider {
                id: volumeSlider
                objectName: "frameStripSoundVolume"
                implicitWidth: KitTheme.unit * 50
                from: 0
                to: 1
                onMoved: panel.setSoundVolume(volumePopup.uid, volumePopup.row, value)
            }
            Text {
                Layout.preferredWidth: KitTheme.unit * 10
                color: KitTheme.textColor
                font.pixelSize: KitTheme.smallPixelSize
                text: qsTr("%1%").arg(Math.round(volumeSlider.value * 100))
            }
        }
    }

    KitFileDialog {
        id: soundDialog
        objectName: "frameStripSoundDialog"
        title: qsTr("Import a sound")
        fileMode: KitFileDialog.OpenFile
        acceptLabel: qsTr("Import")
        nameFilters: [qsTr("Sounds (*.mp3 *.wav *.aac *.m4a *.ogg *.flac)")]
        onAccepted: {
            const text = selectedFile.toString()
            AnimationManager.hasAudio = true
            AnimationManager.addAudioSlice(panel.headSeconds,
                                           text.startsWith("file://") ? decodeURIComponent(text.substring(7)) : text)
        }
    }
}
