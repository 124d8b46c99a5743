import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0

// One brush's own settings, grouped as a painter looks for them, with a
// live sample stroke on top. Every control reads and writes the brush
// itself; the engine keeps the values.
Item {
    id: view

    property var brush: null
    property int brushType: 1
    // Bumped when the engine changed the brush behind its properties (reset,
    // the canvas's own shortcuts): every row reads its value again.
    property int revision: 0

    function percent(v) { return Math.round(v * 100) + "%" }
    function degrees(v) { return Math.round(v) + "°" }
    function plain(v) { return v.toFixed(1) }
    function whole(v) { return String(Math.round(v)) }

    // kind: "slider" or "switch"; for sliders from, to, step and format.
    readonly property var groups: [
        { title: qsTr("Shape"), rows: [
            { kind: "slider", prop: "hardness", text: qsTr("Hardness"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "roundness", text: qsTr("Roundness"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "rotation", text: qsTr("Angle"), from: 0, to: 360, step: 1, format: degrees },
            { kind: "slider", prop: "spacing", text: qsTr("Spacing"), from: 0.01, to: 1, format: percent }
        ] },
        { title: qsTr("Pressure"), rows: [
            { kind: "switch", prop: "supportPressure", text: qsTr("Pressure changes the stroke") },
            { kind: "switch", prop: "pressUsePercent", text: qsTr("Minimum size follows the size") },
            { kind: "slider", prop: "smallWidthPercent", text: qsTr("Minimum size"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "smallAlpha", text: qsTr("Minimum opacity"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "brushFlow", text: qsTr("Flow"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "smallBrushFlow", text: qsTr("Minimum flow"), from: 0, to: 1, format: percent }
        ] },
        { title: qsTr("Stabiliser"), rows: [
            { kind: "slider", prop: "smoothStrength", text: qsTr("Smoothing"), from: 0, to: 1, format: percent }
        ] },
        { title: qsTr("Taper"), rows: [
            { kind: "switch", prop: "openTaper", text: qsTr("Taper the ends") },
            { kind: "slider", prop: "taperHeadLength", text: qsTr("Start length"), from: 0, to: 24, format: plain },
            { kind: "slider", prop: "taperTailLength", text: qsTr("End length"), from: 0, to: 24, format: plain },
            { kind: "slider", prop: "taperSize", text: qsTr("End size"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "taperOpacity", text: qsTr("End opacity"), from: 0, to: 1, format: percent }
        ] },
        { title: qsTr("Jitter"), rows: [
            { kind: "slider", prop: "dynamicWidth", text: qsTr("Size jitter"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "dynamicAlpha", text: qsTr("Opacity jitter"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "dynamicRot", text: qsTr("Angle jitter"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "dynamicSpa", text: qsTr("Spacing jitter"), from: 0, to: 1, format: percent }
        ] },
        { title: qsTr("Colour jitter"), rows: [
            { kind: "switch", prop: "openColorRand", text: qsTr("Vary the colour") },
            { kind: "slider", prop: "colorRandH", text: qsTr("Hue"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "colorRandS", text: qsTr("Saturation"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "colorRandV", text: qsTr("Brightness"), from: 0, to: 1, format: percent }
        ] },
        { title: qsTr("Scatter"), rows: [
            { kind: "switch", prop: "spread", text: qsTr("Scatter the dabs") },
            { kind: "slider", prop: "spreadVal", text: qsTr("Distance"), from: 0, to: 1, format: percent },
            { kind: "slider", prop: "spreadPoints", text: qsTr("Count"), from: 1, to: 16, step: 1, format: whole }
        ] },
        { title: qsTr("Texture"), rows: [
            { kind: "switch", prop: "useTex", text: qsTr("Use the texture") },
            { kind: "slider", prop: "texScale", text: qsTr("Scale"), from: 0.1, to: 4, format: plain },
            { kind: "blend", prop: "texBlendType", text: qsTr("Blend mode") }
        ] },
        { title: qsTr("Edges"), rows: [
            { kind: "switch", prop: "pixelPen", text: qsTr("Pixel pen") },
            { kind: "switch", prop: "noAA", text: qsTr("No antialiasing") }
        ] }
    ]

    // The brush blend modes as plain rows; the table's entries never change.
    property var blendModes: []

    implicitWidth: 260
    implicitHeight: 400

    Component.onCompleted: {
        const rows = []
        const all = BrushManager.getBlendModelList()
        for (let i = 0; i < all.length; ++i)
            rows.push({ name: all[i].name, id: all[i].id })
        blendModes = rows
    }

    Connections {
        target: BrushManager
        function onBrushInfoChanged() { view.revision++ }
        function onCurrentBrushChanged() { view.revision++ }
    }

    Connections {
        target: view.brush
        ignoreUnknownSignals: true
        function onWidthChanged() { preview.viewUpdate() }
        function onAlphaChanged() { preview.viewUpdate() }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            spacing: KitTheme.unit * 2

            OrvBrushPreview {
                id: preview
                objectName: "brushPreview"
                Layout.fillWidth: true
                Layout.preferredHeight: KitTheme.unit * 16
            }

            TextField {
                objectName: "brushNameField"
                Layout.fillWidth: true
                text: view.brush ? view.brush.name : ""
                readOnly: !view.brush || view.brush.buildIn
                selectByMouse: true
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize
                background: Rectangle {
                    radius: KitTheme.radius
                    color: KitTheme.windowColor
                    border.width: 1
                    border.color: parent.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
                }
                onEditingFinished: {
                    if (view.brush && text.trim() !== "" && text !== view.brush.name)
                        view.brush.name = text.trim()
                }
            }

            Repeater {
                model: view.groups

                ColumnLayout {
                    id: group
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: KitTheme.unit

                    Text {
                        Layout.topMargin: KitTheme.unit * 2
                        text: group.modelData.title
                        color: KitTheme.textColor
                        font.pixelSize: KitTheme.fontPixelSize - 1
                        font.bold: true
                    }

                    Repeater {
                        model: group.modelData.rows

                        Item {
                            id: entry
                            required property var modelData
                            readonly property var value: (view.revision, view.brush ? view.brush[modelData.prop] : 0)
                            objectName: "brushSetting_" + modelData.prop
                            Layout.fillWidth: true
                            implicitHeight: modelData.kind === "slider" ? slider.implicitHeight
                                          : modelData.kind === "switch" ? toggle.implicitHeight
                                          : blend.implicitHeight

                            function write(v) {
                                if (!view.brush)
                                    return
                                view.brush[modelData.prop] = v
                                preview.viewUpdate()
                            }

                            BrushSlider {
                                id: slider
                                anchors.left: parent.left
                                anchors.right: parent.right
                                visible: entry.modelData.kind === "slider"
                                enabled: view.brush !== null
                                text: entry.modelData.text
                                from: entry.modelData.from !== undefined ? entry.modelData.from : 0
                                to: entry.modelData.to !== undefined ? entry.modelData.to : 1
                                stepSize: entry.modelData.step !== undefined ? entry.modelData.step : 0
                                format: entry.modelData.format !== undefined ? entry.modelData.format : view.percent
                                value: visible ? Number(entry.value) : 0
                                onMoved: (v) => entry.write(v)
                            }

                            RowLayout {
                                id: toggle
                                anchors.left: parent.left
                                anchors.right: parent.right
                                visible: entry.modelData.kind === "switch"
                                spacing: KitTheme.unit * 2

                                Text {
                                    Layout.fillWidth: true
                                    text: entry.modelData.text
                                    color: KitTheme.textColor
                                    font.pixelSize: KitTheme.fontPixelSize - 1
                                    elide: Text.ElideRight
                                }

                                Switch {
                                    objectName: "brushSwitch_" + entry.modelData.prop
                                    enabled: view.brush !== null
                                    padding: 0
                                    checked: toggle.visible && Boolean(entry.value)
                                    onToggled: entry.write(checked)
                                }
                            }

                            RowLayout {
                                id: blend
                                anchors.left: parent.left
                                anchors.right: parent.right
                                visible: entry.modelData.kind === "blend"
                                spacing: KitTheme.unit * 2

                                Text {
                                    text: entry.modelData.text
                                    color: KitTheme.secondaryTextColor
                                    font.pixelSize: KitTheme.fontPixelSize - 2
                                }

                                ComboBox {
                                    id: blendBox
                                    palette.button: KitTheme.windowColor
                                    palette.buttonText: KitTheme.textColor
                                    palette.window: KitTheme.surfaceColor
                                    palette.text: KitTheme.textColor
                                    palette.highlight: KitTheme.primaryColor
                                    Layout.fillWidth: true
                                    enabled: view.brush !== null
                                    model: view.blendModes.map(m => m.name)
                                    currentIndex: {
                                        const id = Number(entry.value)
                                        const table = view.blendModes
                                        for (let i = 0; i < table.length; ++i) {
                                            if (table[i].id === id)
                                                return i
                                        }
                                        return 0
                                    }
                                    onActivated: (index) => entry.write(view.blendModes[index].id)
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: KitTheme.unit * 2
                spacing: KitTheme.unit * 2

                KitButton {
                    objectName: "brushResetButton"
                    Layout.fillWidth: true
                    text: qsTr("Reset")
                    enabled: view.brush !== null
                    onClicked: {
                        BrushManager.resetParams()
                        BrushManager.refreshCurrentBrush()
                        view.revision++
                        preview.viewUpdate()
                    }
                }

                KitButton {
                    objectName: "brushSaveDefaultButton"
                    Layout.fillWidth: true
                    text: qsTr("Save as default")
                    enabled: view.brush !== null
                    onClicked: BrushManager.saveAsDefaultParams()
                }
            }
        }
    }
}
