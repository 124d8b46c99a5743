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
    property bool recording: false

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
        return [{ trackId: clip.trackId, startFrame: clip.startFrame, frameSpan: clip.frameSpan, isAudio: clip.isAudio }]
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

    function togglePlay() {
        if (AnimTrackManager.playing) {
            AnimTrackManager.stopPlay()
            return
        }
        let first = 0
        let last = endIndex
        if (AnimTrackManager.animEnablePlayInterval()) {
            first = AnimTrackManager.animPlayIntervalStartFrameIndex()
            last = AnimTrackManager.animPlayIntervalEndFrameIndex() + 1
        } else if (timelineFrames > 0) {
            last = Math.min(endIndex, timelineFrames)
        }
        AnimTrackManager.startPlay(first, last)
    }

    function pasteHere() {
        const track = trackById(currentTrackId())
        if (track)
            track.pasteTrackOrFrame(track.trackId, AnimTrackManager.activeFrameIndex)
    }

    function toggleRecord() {
        if (recording)
            DraftPaintManager.stopRecordAudio()
        else
            DraftPaintManager.startRecordAudio()
        recording = !recording
    }

    AnimTrackListModel {
        id: tracks
        objectName: "timelineTracks"
        onScrollToY: (y) => trackView.contentY = y
    }

    Component.onCompleted: tracks.init()
    Component.onDestruction: {
        if (recording)
            DraftPaintManager.stopRecordAudio()
        if (AnimTrackManager.playing)
            AnimTrackManager.stopPlay()
        AnimTrackManager.clearup()
    }

    Connections {
        target: AnimTrackManager
        function onAnimStartPlay() { AnimTrackManager.playing = true }
        function onAnimStopPlay() { AnimTrackManager.playing = false }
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
    component SmallSpin: SpinBox {
        implicitWidth: KitTheme.unit * 24
        implicitHeight: KitTheme.unit * 7
        editable: true
        font.pixelSize: KitTheme.smallPixelSize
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

        // Playback, onion skin and the edits.
        Rectangle {
            id: toolBar
            Layout.fillWidth: true
            implicitHeight: toolRow.implicitHeight + KitTheme.unit * 3
            color: KitTheme.panelHeaderColor

            Flow {
                    id: toolRow
                    x: KitTheme.unit * 2
                    y: KitTheme.unit * 1.5
                    width: parent.width - KitTheme.unit * 4
                    spacing: KitTheme.unit

                    ToolButton {
                        objectName: "timelinePlay"
                        iconName: AnimTrackManager.playing ? "stop" : "play"
                        tip: AnimTrackManager.playing ? qsTr("Stop") : qsTr("Play")
                        checked: AnimTrackManager.playing
                        enabled: AnimTrackManager.playing || panel.endIndex > 0
                        onClicked: panel.togglePlay()
                    }
                    Caption { text: qsTr("FPS") }
                    SmallSpin {
                        objectName: "timelineFps"
                        from: 1
                        to: 60
                        value: AnimTrackManager.animFrameRate
                        onValueModified: AnimTrackManager.animFrameRate = value
                    }
                    ComboBox {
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
                        objectName: "timelineOnion"
                        iconName: "onion-skin"
                        tip: qsTr("Onion skin")
                        checkable: true
                        checked: AnimTrackManager.unionEnable
                        onToggled: AnimTrackManager.unionEnable = checked
                    }
                    Caption { text: qsTr("Before") }
                    SmallSpin {
                        objectName: "timelineOnionBefore"
                        from: 0
                        to: 10
                        enabled: AnimTrackManager.unionEnable
                        value: AnimTrackManager.unionFrontFrameCount
                        onValueModified: AnimTrackManager.unionFrontFrameCount = value
                    }
                    Caption { text: qsTr("After") }
                    SmallSpin {
                        objectName: "timelineOnionAfter"
                        from: 0
                        to: 10
                        enabled: AnimTrackManager.unionEnable
                        value: AnimTrackManager.unionBackFrameCount
                        onValueModified: AnimTrackManager.unionBackFrameCount = value
                    }
                    Separator {}
                    ToolButton {
                        objectName: "timelineAddFrame"
                        iconName: "frame-add"
                        tip: qsTr("Add a frame")
                        enabled: !AnimTrackManager.playing
                        onClicked: AnimTrackManager.addFrame()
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
                        enabled: tracks.count > 0 && !AnimTrackManager.playing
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
                        objectName: "timelineRecord"
                        iconName: "record"
                        tip: panel.recording ? qsTr("Stop recording") : qsTr("Record a sound")
                        checked: panel.recording
                        enabled: panel.recording || !AnimTrackManager.playing
                        onClicked: panel.toggleRecord()
                    }
                    Caption { text: qsTr("Volume") }
                    Slider {
                        objectName: "timelineVolume"
                        implicitWidth: KitTheme.unit * 28
                        implicitHeight: KitTheme.unit * 7
                        from: 0
                        to: 1
                        enabled: panel.activeClip !== null && panel.activeClip.isAudio
                        value: enabled ? panel.activeClip.volume : 0
                        onMoved: if (panel.activeClip) panel.activeClip.volume = value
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

                Repeater {
                    model: panel.visibleFrames
                    Text {
                        required property int index
                        readonly property int frame: panel.firstVisibleFrame + index
                        x: frame * panel.cellWidth - panel.scrollX + KitTheme.unit
                        anchors.verticalCenter: parent.verticalCenter
                        color: frame < panel.endIndex ? KitTheme.textColor : KitTheme.disabledTextColor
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
                    function follow(x) {
                        const frame = panel.frameAtX(Math.max(0, x))
                        if (frame === panel.dragFrame)
                            return
                        panel.dragFrame = frame
                        panel.activate(panel.currentTrackId(), frame)
                    }
                    onPressed: (mouse) => {
                        if (AnimTrackManager.playing)
                            AnimTrackManager.stopPlay()
                        follow(mouse.x)
                    }
                    onPositionChanged: (mouse) => {
                        if (pressed)
                            follow(mouse.x)
                    }
                    onReleased: panel.dragFrame = -1
                    onCanceled: panel.dragFrame = -1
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
                        TextField {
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
                            onAccepted: {
                                const name = text.trim()
                                if (name.length > 0)
                                    trackRow.track.name = name
                                visible = false
                            }
                            onActiveFocusChanged: if (!activeFocus) visible = false
                            Keys.onEscapePressed: visible = false
                        }

                        Slider {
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

                        Menu {
                            id: trackMenu
                            objectName: "trackMenu_" + trackRow.index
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
                                text: qsTr("Insert an empty frame")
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
                                            Canvas {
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

                                    // Where the pointer takes the edge; the
                                    // stretch itself runs in the panel.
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

                // Stretches a frame by its right edge. It lives in the panel,
                // not in a clip: the clips are rebuilt while the edge moves.
                MouseArea {
                    id: stretchArea
                    objectName: "timelineStretchArea"
                    parent: trackView.contentItem
                    x: panel.headerWidth
                    y: 0
                    width: panel.cellsWidth
                    height: Math.max(trackView.contentHeight, trackView.height)
                    z: 10
                    hoverEnabled: true
                    preventStealing: true
                    cursorShape: pressed || overEdge ? Qt.SizeHorCursor : Qt.ArrowCursor

                    property bool overEdge: false
                    property string trackId: ""
                    property int startFrame: 0
                    property int span: 0
                    property int maxSpan: 0
                    property int sent: 0
                    property real pressX: 0

                    // The clip whose right edge is at the point; null when none.
                    function edgeAt(x, y) {
                        const row = Math.floor(y / panel.rowHeight)
                        const track = panel.trackAt(row)
                        if (!track)
                            return null
                        const at = (x + panel.scrollX) / panel.cellWidth
                        const edge = Math.round(at)
                        if (edge < 1 || Math.abs(at - edge) * panel.cellWidth > panel.edgeGrip)
                            return null
                        const clip = tracks.activeFrameModel(track.trackId, edge - 1)
                        if (!clip || clip.startFrame + clip.frameSpan !== edge)
                            return null
                        return { track: track, clip: clip }
                    }

                    onPositionChanged: (mouse) => {
                        if (!pressed) {
                            overEdge = !AnimTrackManager.playing && edgeAt(mouse.x, mouse.y) !== null
                            return
                        }
                        const wanted = Math.max(1, Math.min(maxSpan, span + Math.round((mouse.x - pressX) / panel.cellWidth)))
                        const step = wanted - span - sent
                        if (step === 0)
                            return
                        AnimTrackManager.animChangeFrame(trackId, startFrame, 1, step, false)
                        sent += step
                    }
                    onPressed: (mouse) => {
                        const hit = AnimTrackManager.playing ? null : edgeAt(mouse.x, mouse.y)
                        if (!hit) {
                            mouse.accepted = false
                            return
                        }
                        trackId = hit.track.trackId
                        startFrame = hit.clip.startFrame
                        span = hit.clip.frameSpan
                        // Up to the next frame of the track, or without end.
                        const next = hit.track.frames.getNearestRightFrame(startFrame)
                        maxSpan = next >= 2147483647 ? 100000 : next - startFrame
                        sent = 0
                        pressX = mouse.x
                        panel.activate(trackId, startFrame)
                    }
                    onReleased: {
                        if (trackId.length > 0)
                            AnimTrackManager.animChangeFrame(trackId, startFrame, 1, 0, true)
                        trackId = ""
                    }
                    onCanceled: {
                        if (trackId.length > 0)
                            AnimTrackManager.animChangeFrame(trackId, startFrame, 1, 0, true)
                        trackId = ""
                    }
                    onExited: overEdge = false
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
            onTriggered: panel.pasteHere()
        }
        MenuItem {
            objectName: "clipSplitSound"
            text: qsTr("Split the sound here")
            enabled: panel.activeClip !== null && panel.activeClip.isAudio
                     && AnimTrackManager.activeFrameIndex > panel.activeClip.startFrame
            onTriggered: AnimTrackManager.animSeparateSoundFrame(panel.activeClip.trackId, panel.activeClip.startFrame,
                                                                 AnimTrackManager.activeFrameIndex)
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
