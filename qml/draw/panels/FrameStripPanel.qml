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

    implicitHeight: KitTheme.unit * 12 + stripHeight + audioRowHeight * 6 + KitTheme.unit * 4
    color: KitTheme.panelColor
    border.width: 1
    border.color: KitTheme.dividerColor

    function selectFrame(index) {
        if (index < 0 || index >= frameCount)
            return
        selectedIndex = index
        AnimationManager.changeActiveFrame(index)
    }

    function moveSelected(step) {
        const to = selectedIndex + step
        if (to < 0 || to >= frameCount)
            return
        // Shown at its new place at once; the engine's report confirms it.
        AnimationManager.model.move(selectedIndex, to)
        AnimationManager.moveFrame(selectedIndex, to)
        selectedIndex = to
    }

    function togglePlay() {
        if (AnimationManager.running) {
            AnimationManager.stop()
            return
        }
        const rate = Math.max(1, AnimationManager.frameRate)
        AnimationManager.startPlay(0, frameCount / rate, 1 / rate, false)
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
        if (AnimationManager.running)
            AnimationManager.stop()
    }

    Connections {
        target: AnimationManager
        function onActiveIndexChanged(index) { panel.selectedIndex = index }
    }

    component ToolButton: LayerIconButton {
        Layout.alignment: Qt.AlignVCenter
    }
    component Caption: Text {
        Layout.alignment: Qt.AlignVCenter
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.smallPixelSize
    }

    ColumnLayout {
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
                SpinBox {
                    objectName: "frameStripFps"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: KitTheme.unit * 26
                    implicitHeight: KitTheme.unit * 7
                    font.pixelSize: KitTheme.smallPixelSize
                    editable: true
                    from: 1
                    to: 60
                    value: AnimationManager.frameRate
                    onValueModified: AnimationManager.frameRate = value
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
                    onClicked: AnimationManager.addNewFrameFromCurrentLayers()
                }
                ToolButton {
                    objectName: "frameStripDelete"
                    iconName: "delete"
                    tip: qsTr("Delete the frame")
                    enabled: !AnimationManager.working && !AnimationManager.running && panel.frameCount > 1
                    onClicked: AnimationManager.deleteFrame(panel.selectedIndex)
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
                Slider {
                    objectName: "frameStripLightOpacity"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: KitTheme.unit * 28
                    from: 0
                    to: 1
                    enabled: panel.lightTable
                    value: AnimationManager.touguangtaiOpacity
                    onMoved: AnimationManager.touguangtaiOpacity = value
                }
                ToolButton {
                    objectName: "frameStripImportSound"
                    iconName: "sound"
                    tip: qsTr("Import a sound")
                    enabled: !AnimationManager.running
                    onClicked: soundDialog.open()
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
                objectName: "frameStripCell_" + index
                width: panel.cellWidth
                height: strip.height - KitTheme.unit * 2
                color: KitTheme.surfaceColor
                border.width: selected ? 2 : 1
                border.color: selected ? KitTheme.primaryColor : KitTheme.borderColor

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
                Text {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: AnimationManager.coverFrameIndex === cell.index ? KitTheme.primaryColor : KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.smallPixelSize
                    text: cell.index + 1
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: panel.selectFrame(cell.index)
                }
            }
        }

        // The six sound rows on the strip's time axis.
        Item {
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
                            color: KitTheme.windowColor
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
                                color: Qt.rgba(0.30, 0.76, 0.54, 0.3)
                                border.width: audio && audio.isNew ? 2 : 1
                                border.color: audio && audio.isNew ? KitTheme.warningColor : KitTheme.successColor
                                Canvas {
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
            AnimationManager.addAudioSlice(panel.selectedIndex / Math.max(1, AnimationManager.frameRate),
                                           text.startsWith("file://") ? decodeURIComponent(text.substring(7)) : text)
        }
    }
}
