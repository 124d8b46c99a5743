import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import orvina 1.0
import OrvKit
import "LayerLookup.js" as Lookup

// The filter panel of the draw screen.
//
// How the draw screen uses it: place one FilterPanel where it should float
// and open a filter by name, either with open(name) (returns false, and
// shows nothing, when the name is unknown or no layer can take a filter)
// or by writing filterName. Names and titles are in `filters`, a list of
// { name, type, title } in menu order. Opening begins the filter on the
// active layer, writes the filter's starting values and shows its
// settings; every change is previewed on the canvas at once. Apply keeps
// the result, Cancel (or cancel()) gives the layer back; both hide the
// panel, clear filterName and emit finished(applied). The panel shows and
// hides itself (visible).
// paintView: the canvas item; found by its objectName when left unset.
Item {
    id: panel

    property Item paintView: null
    // The open filter's name; empty while closed. Writing a name opens it.
    property string filterName: ""
    // The filter actually begun in the engine.
    property string openedName: ""
    readonly property bool isOpen: openedName.length > 0
    readonly property var filters: [
        { name: "hsvc", type: 0, title: qsTr("Hue and saturation") },
        { name: "colorBalance", type: 12, title: qsTr("Colour balance") },
        { name: "curves", type: 13, title: qsTr("Curves") },
        { name: "gradient", type: 14, title: qsTr("Gradient map") },
        { name: "opposition", type: 6, title: qsTr("Invert colours") },
        { name: "brightToTrans", type: 8, title: qsTr("Brightness to transparency") },
        { name: "gaussianBlur", type: 1, title: qsTr("Gaussian blur") },
        { name: "motionBlur", type: 15, title: qsTr("Motion blur") },
        { name: "perspBlur", type: 16, title: qsTr("Perspective blur") },
        { name: "noiseBlur", type: 17, title: qsTr("Noise") },
        { name: "sharpen", type: 7, title: qsTr("Sharpen") },
        { name: "bloom", type: 4, title: qsTr("Bloom") },
        { name: "grain", type: 3, title: qsTr("Grain") },
        { name: "mosaic", type: 5, title: qsTr("Mosaic") },
        { name: "grid", type: 2, title: qsTr("Grid") },
        { name: "halftone", type: 18, title: qsTr("Halftone") },
        { name: "dispersion", type: 9, title: qsTr("Dispersion") },
        { name: "oil", type: 10, title: qsTr("Oil paint") },
        { name: "emboss", type: 11, title: qsTr("Emboss") },
        { name: "findEdge", type: 19, title: qsTr("Find edges") },
        { name: "glitch", type: 20, title: qsTr("Glitch") },
        { name: "strokeOutside", type: 21, title: qsTr("Outline") }
    ]
    property var controls: []
    property string title: ""
    property int filterType: -1
    // Set once the engine says the filter mode is on, so that the end of a
    // filter this panel replaced does not close the new one.
    property bool engineOpen: false
    // Glitch sizes are measured against the panel, as it was when opened.
    property real glitchWidth: implicitWidth
    property real glitchHeight: 320

    signal finished(bool applied)

    objectName: "filterPanel"
    visible: false
    implicitWidth: 320
    implicitHeight: body.implicitHeight + KitTheme.unit * 6

    function find(name) {
        for (var i = 0; i < filters.length; ++i) {
            if (filters[i].name === name)
                return filters[i]
        }
        return null
    }

    // The settings of each filter: slider ranges and starting values in
    // the units the person reads; `store` says how a slider value becomes
    // the record's value.
    function controlsOf(type) {
        function slider(key, label, from, to, reset, step, store) {
            return { kind: "slider", key: key, label: label, from: from, to: to, reset: reset,
                     step: step === undefined ? 0 : step, store: store === undefined ? "" : store }
        }
        function toggle(key, label, reset) {
            return { kind: "switch", key: key, label: label, reset: reset }
        }
        function choice(key, label, options, values, reset) {
            return { kind: "choice", key: key, label: label, options: options, values: values, reset: reset }
        }
        switch (type) {
        case 0: return [
            slider("hsvcHue", qsTr("Hue"), 0, 2 * Math.PI, 2 * Math.PI, 0, "hue"),
            slider("hsvcSaturation", qsTr("Saturation"), 0, 2, 1),
            slider("hsvcBrightness", qsTr("Brightness"), 0, 2, 1, 0, "minusOne"),
            slider("hsvcContrast", qsTr("Contrast"), 0, 2, 1)]
        case 1: return [
            slider("gaussianBlurStep", qsTr("Passes"), 0, 15, 1, 1),
            slider("gaussianBlurSize", qsTr("Size"), 1, 4, 1, 1)]
        case 2: return [
            slider("gridEdgeW", qsTr("Line width"), 0.1, 3, 1),
            slider("gridDist", qsTr("Spacing"), 5, 100, 10),
            toggle("gridGetLine", qsTr("Lines only"), false),
            toggle("gridColorGrid", qsTr("Coloured grid"), true)]
        case 3: return [
            slider("grainStrength", qsTr("Strength"), 0, 100, 3),
            toggle("grainColorful", qsTr("Colourful"), false)]
        case 4: return [
            slider("bloomLighten", qsTr("Lighten"), 0, 1, 0.6),
            slider("bloomSpreadten", qsTr("Spread"), 0, 20, 5, 1)]
        case 5: return [slider("mosaicSize", qsTr("Cell size"), 0, 60, 0, 1)]
        case 7: return [slider("sharpenSharpness", qsTr("Sharpness"), 0, 3, 0)]
        case 9: return [slider("dispersionStrength", qsTr("Strength"), 0, 20, 5)]
        case 10: return [slider("simpleStrength", qsTr("Strength"), 0, 10, 1)]
        case 11: return [slider("simpleStrength", qsTr("Strength"), 0, 10, 2)]
        case 12: return [
            slider("colorBalanceShadowR", qsTr("Shadows: cyan – red"), -1, 1, 0),
            slider("colorBalanceShadowG", qsTr("Shadows: magenta – green"), -1, 1, 0),
            slider("colorBalanceShadowB", qsTr("Shadows: yellow – blue"), -1, 1, 0),
            slider("colorBalanceMidtonesR", qsTr("Midtones: cyan – red"), -1, 1, 0),
            slider("colorBalanceMidtonesG", qsTr("Midtones: magenta – green"), -1, 1, 0),
            slider("colorBalanceMidtonesB", qsTr("Midtones: yellow – blue"), -1, 1, 0),
            slider("colorBalanceHighlightdR", qsTr("Highlights: cyan – red"), -1, 1, 0),
            slider("colorBalanceHighlightdG", qsTr("Highlights: magenta – green"), -1, 1, 0),
            slider("colorBalanceHighlightdB", qsTr("Highlights: yellow – blue"), -1, 1, 0),
            toggle("colorBalancePreserveLuminosity", qsTr("Keep brightness"), true)]
        case 14: return [slider("gradientStrength", qsTr("Strength"), 0, 1, 1)]
        case 15: return [
            slider("motionBlurAngle", qsTr("Angle"), 0, 360, 0, 1),
            slider("motionBlurDist", qsTr("Distance"), 0, 1, 0.1)]
        case 16: return [
            slider("perspBlurStrength", qsTr("Strength"), 0, 1, 0.17),
            slider("perspBlurRadius", qsTr("Radius"), 0, 1, 0)]
        case 17: return [
            choice("noiseBlurType", qsTr("Style"), [qsTr("Fine"), qsTr("Cloudy"), qsTr("Rough")], [1, 3, 2], 3),
            toggle("noiseBlurSingleColor", qsTr("One colour"), false),
            toggle("noiseBlurBlendColor", qsTr("Blend with the layer"), true),
            slider("noiseBlurScale", qsTr("Scale"), 0, 1, 0),
            slider("noiseBlurStrength", qsTr("Strength"), 0, 1, 0.16),
            slider("noiseBlurFrequence", qsTr("Frequency"), 0, 1, 0),
            slider("noiseBlurTurbulence", qsTr("Turbulence"), 0, 1, 0.7)]
        case 18: return [
            slider("halftoneSize", qsTr("Dot size"), 0, 1, 0.2),
            choice("halftoneType", qsTr("Shape"), [qsTr("Dots"), qsTr("Lines"), qsTr("Squares")], [1, 2, 3], 1)]
        case 19: return [slider("findEdgeWidth", qsTr("Width"), 0, 2, 0.8)]
        case 20: return [
            slider("glitchHeight", qsTr("Band height"), 0, glitchHeight, 15, 1),
            slider("glitchStength", qsTr("Strength"), 0, glitchWidth, 30, 1),
            slider("glitchOffset", qsTr("Offset"), 0, glitchWidth, 15, 1, "perWidth")]
        default: return []
        }
    }

    function stored(setting, value) {
        if (setting.store === "hue")
            return 2 * Math.PI - value
        if (setting.store === "minusOne")
            return value - 1
        if (setting.store === "perWidth")
            return value / glitchWidth
        return value
    }

    function write(key, value) {
        params[key] = value
        DraftLayerManager.setFilter(params)
    }

    // The gradient map's colours, from dark to light.
    function writeGradient() {
        var a = gradientStart.color
        var b = gradientEnd.color
        var lookup = []
        for (var i = 0; i < 256; ++i) {
            var t = i / 255
            lookup.push(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
        }
        params.gradientLookup = lookup
    }

    function locateCanvas() {
        if (!paintView)
            paintView = Lookup.findCanvas(panel)
    }

    function open(name) {
        var f = find(name)
        if (!f)
            return false
        locateCanvas()
        if (DraftLayerManager.isBeginFilter)
            DraftLayerManager.endFilter(false)
        var layer = DraftLayerManager.getActiveLayer()
        if (!layer || !layer.getIsLayer())
            return false
        engineOpen = false
        glitchWidth = Math.max(1, width > 0 ? width : implicitWidth)
        glitchHeight = Math.max(1, height > 0 ? height : 320)
        DraftLayerManager.beginFilter(layer)
        params.isBrushMode = false
        params.showRaw = false
        params.grainVer = 1
        params.type = f.type
        filterType = f.type
        title = f.title
        var list = controlsOf(f.type)
        for (var i = 0; i < list.length; ++i) {
            var c = list[i]
            if (c.kind === "slider")
                params[c.key] = stored(c, c.reset)
            else
                params[c.key] = c.reset
        }
        if (f.type === 13)
            curves.reset()
        if (f.type === 14)
            writeGradient()
        controls = list
        openedName = name
        filterName = name
        visible = true
        DraftLayerManager.setFilter(params)
        return true
    }

    // Hides the panel; the engine's filter is ended by the caller.
    function hide() {
        openedName = ""
        filterName = ""
        controls = []
        visible = false
    }

    function close(apply) {
        if (!isOpen) {
            hide()
            return
        }
        hide()
        if (DraftLayerManager.isBeginFilter)
            DraftLayerManager.endFilter(apply)
        finished(apply)
    }

    function apply() { close(true) }
    function cancel() { close(false) }

    // Shown only while a filter is open, whoever sets visible.
    onVisibleChanged: if (visible && !isOpen) visible = false

    onFilterNameChanged: {
        if (filterName === openedName)
            return
        if (filterName.length === 0)
            cancel()
        else if (!open(filterName))
            hide()
    }

    Component.onDestruction: {
        if (isOpen && DraftLayerManager.isBeginFilter)
            DraftLayerManager.endFilter(false)
    }

    DraftFilterParamModel { id: params }

    Connections {
        target: panel.paintView
        ignoreUnknownSignals: true
        function onFilterStateChanged(open) {
            if (open) {
                panel.engineOpen = true
            } else if (panel.engineOpen && panel.isOpen) {
                // The engine left the filter by itself (undo, closing).
                panel.engineOpen = false
                panel.hide()
                panel.finished(false)
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    // Clicks on the panel stay on the panel.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 3
        spacing: KitTheme.unit * 2

        RowLayout {
            Layout.fillWidth: true
            LayerGlyph {
                iconName: "filters"
            }
            KitText {
                Layout.fillWidth: true
                text: panel.title
                font.pixelSize: KitTheme.titlePixelSize
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
            }
            LayerIconButton {
                objectName: "filterCloseButton"
                iconName: "close"
                tip: qsTr("Cancel")
                onClicked: panel.cancel()
            }
        }

        Repeater {
            model: panel.controls
            delegate: ColumnLayout {
                id: control
                required property var modelData
                Layout.fillWidth: true
                spacing: 0

                FilterSlider {
                    objectName: "filter_" + control.modelData.key
                    Layout.fillWidth: true
                    visible: control.modelData.kind === "slider"
                    label: control.modelData.label
                    from: control.modelData.kind === "slider" ? control.modelData.from : 0
                    to: control.modelData.kind === "slider" ? control.modelData.to : 1
                    stepSize: control.modelData.kind === "slider" ? control.modelData.step : 0
                    decimals: stepSize >= 1 ? 0 : 2
                    value: control.modelData.kind === "slider" ? control.modelData.reset : 0
                    onMoved: function(value) { panel.write(control.modelData.key, panel.stored(control.modelData, value)) }
                }
                KitSwitch {
                    objectName: "filter_" + control.modelData.key
                    Layout.fillWidth: true
                    visible: control.modelData.kind === "switch"
                    text: control.modelData.label
                    checked: control.modelData.kind === "switch" ? control.modelData.reset : false
                    onToggled: panel.write(control.modelData.key, checked)
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: control.modelData.kind === "choice"
                    spacing: KitTheme.unit * 2
                    Text {
                        Layout.preferredWidth: KitTheme.unit * 22
                        text: control.modelData.label
                        color: KitTheme.textColor
                        font.pixelSize: KitTheme.fontPixelSize - 1
                    }
                    KitComboBox {
                        objectName: "filter_" + control.modelData.key
                        Layout.fillWidth: true
                        model: control.modelData.kind === "choice" ? control.modelData.options : []
                        currentIndex: control.modelData.kind === "choice"
                                      ? control.modelData.values.indexOf(control.modelData.reset) : -1
                        onActivated: function(index) { panel.write(control.modelData.key, control.modelData.values[index]) }
                    }
                }
            }
        }

        FilterCurves {
            id: curves
            Layout.fillWidth: true
            visible: panel.filterType === 13
            onEdited: DraftLayerManager.setFilter(params)
        }

        RowLayout {
            Layout.fillWidth: true
            visible: panel.filterType === 14
            spacing: KitTheme.unit * 2
            Text {
                Layout.preferredWidth: KitTheme.unit * 22
                text: qsTr("Colours")
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize - 1
            }
            Rectangle {
                id: gradientStart
                objectName: "filterGradientStart"
                Layout.preferredWidth: KitTheme.unit * 8
                Layout.preferredHeight: KitTheme.unit * 8
                radius: KitTheme.radius
                color: "#000000"
                border.width: 1
                border.color: KitTheme.dividerColor
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        gradientDialog.target = gradientStart
                        gradientDialog.selectedColor = gradientStart.color
                        gradientDialog.open()
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: KitTheme.unit * 4
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: gradientStart.color }
                    GradientStop { position: 1; color: gradientEnd.color }
                }
            }
            Rectangle {
                id: gradientEnd
                objectName: "filterGradientEnd"
                Layout.preferredWidth: KitTheme.unit * 8
                Layout.preferredHeight: KitTheme.unit * 8
                radius: KitTheme.radius
                color: "#FFFFFF"
                border.width: 1
                border.color: KitTheme.dividerColor
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        gradientDialog.target = gradientEnd
                        gradientDialog.selectedColor = gradientEnd.color
                        gradientDialog.open()
                    }
                }
            }
        }

        GradientMapPresets {
            Layout.fillWidth: true
            visible: panel.filterType === 14
            dark: gradientStart.color
            light: gradientEnd.color
            onUsed: (dark, light) => {
                gradientStart.color = dark
                gradientEnd.color = light
                panel.writeGradient()
                DraftLayerManager.setFilter(params)
            }
        }

        Text {
            Layout.fillWidth: true
            visible: panel.isOpen && panel.controls.length === 0 && panel.filterType !== 13
            text: qsTr("This filter has no settings. Apply it or cancel.")
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.fontPixelSize - 1
            wrapMode: Text.Wrap
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: KitTheme.dividerColor
        }

        KitSwitch {
            id: showRawSwitch
            objectName: "filterShowOriginal"
            Layout.fillWidth: true
            text: qsTr("Show the original")
            checked: params.showRaw
            onToggled: panel.write("showRaw", checked)
        }
        KitSwitch {
            objectName: "filterBrushMode"
            Layout.fillWidth: true
            text: qsTr("Paint the filter with the brush")
            checked: params.isBrushMode
            onToggled: panel.write("isBrushMode", checked)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: KitTheme.unit
            spacing: KitTheme.unit * 2
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: "filterCancelButton"
                text: qsTr("Cancel")
                onClicked: panel.cancel()
            }
            KitButton {
                objectName: "filterApplyButton"
                text: qsTr("Apply")
                highlighted: true
                onClicked: panel.apply()
            }
        }
    }

    ColorDialog {
        id: gradientDialog
        property Item target: null
        title: qsTr("Gradient colour")
        onAccepted: {
            if (!target)
                return
            target.color = selectedColor
            panel.writeGradient()
            DraftLayerManager.setFilter(params)
        }
    }
}
