import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import OrvKit
import orvina 1.0
import "ColourRecents.js" as ColourRecents

// The brush colours: fore and back colour (the one in use paints), the
// picker (hue ring around a square, triangle or disc), a picker for any
// colour of the window, the values as HSV, RGB or CMYK and as hex, the
// colours used last, the painter's colour card, and the draft's colour space. The colours themselves live in the engine; the panel reads them
// back after every change.
//
// The draw screen may set paintView, the canvas item: colours picked on
// the canvas show here and finished strokes add their colour to the
// recent ones.
Item {
    id: root
    objectName: "colourPanel"

    property Item paintView: null

    property color foreColour: "#000000"
    property color backColour: "#FFFFFF"
    property bool useFore: true
    readonly property color currentColour: useFore ? foreColour : backColour
    // Kept apart from the colour so that the hue survives greys and black.
    property real hue: 0
    property real sat: 0
    property real val: 0
    property var recentColours: ColourRecents.list()
    // 0 square, 1 triangle, 2 disc.
    property int pickerShape: 2
    // 0 HSV, 1 RGB, 2 CMYK.
    property int valueMode: 0
    property int imageRevision: 0

    readonly property bool colourManaged: (imageRevision, ColorSpaceManager.isSupportColorSpace())
    readonly property var colourSpaces: [
        { name: "sRGB_IEC61966-2-1", label: "sRGB", usable: true },
        { name: "Display P3", label: "Display P3", usable: colourManaged },
        { name: "JapanColor2011Coated", label: "CMYK",
          usable: (imageRevision, ColorSpaceManager.isSupportCmykColorModel()) }
    ]

    implicitWidth: 280
    implicitHeight: column.implicitHeight + KitTheme.unit * 4

    function toArgb(c) {
        return (Math.round(c.a * 255) << 24) | (Math.round(c.r * 255) << 16)
             | (Math.round(c.g * 255) << 8) | Math.round(c.b * 255)
    }

    function fromArgb(v) {
        const u = v >>> 0
        return Qt.rgba(((u >>> 16) & 255) / 255, ((u >>> 8) & 255) / 255, (u & 255) / 255, 1)
    }

    function hexOf(c) {
        return String(Qt.rgba(c.r, c.g, c.b, 1)).toUpperCase()
    }

    function syncHsv() {
        const c = currentColour
        if (c.hsvHue >= 0)
            hue = c.hsvHue
        sat = c.hsvSaturation
        val = c.hsvValue
    }

    // Reads both colours and the side in use from the engine; they are
    // there once the brush library has loaded.
    function readEngine(keepHsv) {
        if (!BrushManager.isInitBrushCompleted)
            return
        useFore = PaintCommonManager.getUseForeColor()
        foreColour = fromArgb(PaintCommonManager.getColor(true))
        backColour = fromArgb(PaintCommonManager.getColor(false))
        if (!keepHsv)
            syncHsv()
        ColourRecents.chosen = { fore: hexOf(foreColour), back: hexOf(backColour), useFore: useFore }
    }

    function applyColour(c, keepHsv) {
        PaintCommonManager.setColor(useFore, toArgb(Qt.rgba(c.r, c.g, c.b, 1)))
        readEngine(keepHsv)
    }

    function applyHsv(h, s, v) {
        hue = h
        sat = s
        val = v
        applyColour(Qt.hsva(h, s, v, 1), true)
    }

    function useSide(fore) {
        PaintCommonManager.setUseForeColor(fore)
        readEngine(false)
    }

    function swapColours() {
        const fore = foreColour
        const back = backColour
        PaintCommonManager.setColor(false, toArgb(fore))
        PaintCommonManager.setColor(true, toArgb(back))
        readEngine(false)
    }

    function remember(c) {
        recentColours = ColourRecents.remember(hexOf(c))
    }

    function useRecent(index) {
        const name = recentColours[index]
        if (name === undefined)
            return
        applyColour(Qt.color(name), false)
        remember(Qt.color(name))
    }

    function applyHex(text) {
        const t = text.trim()
        if (!/^#?[0-9a-fA-F]{6}$/.test(t))
            return false
        const c = Qt.color(t.startsWith("#") ? t : "#" + t)
        applyColour(c, false)
        remember(c)
        return true
    }

    function refreshImages() {
        picker.impl.clearImageCache()
        imageRevision++
    }

    Component.onCompleted: {
        readEngine(false)
        hueImageProvider.sendImage(PaintCommonManager.getHImage())
    }

    // The hue slider's strip, shown once it has arrived and read again when
    // a new one does.
    Connections {
        target: hueImageProvider
        function onCallQmlRefeshImg() {
            hueSlider.trackSource = ""
            hueSlider.trackSource = "image://hueImageProvider"
        }
    }

    Connections {
        target: BrushManager
        function onIsInitBrushCompletedChanged() { root.readEngine(false) }
    }

    DrawColorCMYK {
        id: cmyk
    }

    ColourEyedropper {
        id: eyedropper
        impl: picker.impl
        onPicked: (colour) => {
            root.applyColour(colour, false)
            root.remember(root.currentColour)
        }
    }

    Connections {
        target: PaintCommonManager
        // A new draft's canvas takes the colours the panel shows.
        function onDraftLoadCompleted() {
            const chosen = ColourRecents.chosen
            if (chosen !== null) {
                PaintCommonManager.setUseForeColor(chosen.useFore)
                PaintCommonManager.setColor(false, root.toArgb(Qt.color(chosen.back)))
                PaintCommonManager.setColor(true, root.toArgb(Qt.color(chosen.fore)))
            }
            root.readEngine(false)
            root.refreshImages()
        }
    }

    Connections {
        target: DraftPaintManager
        function onColorSpaceChanged(colorSpace) { root.refreshImages() }
    }

    Connections {
        target: DraftEngineManager
        function onSurfaceProfileRevisionChanged() { root.refreshImages() }
    }

    Connections {
        target: root.paintView
        ignoreUnknownSignals: true
        function onPickColorChanged(color) {
            root.readEngine(false)
            root.remember(root.currentColour)
        }
        function onDrawLineEnd(brushId, type, color) {
            root.remember(root.fromArgb(color))
        }
    }

    Rectangle {
        anchors.fill: parent
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: KitTheme.unit * 2
        spacing: KitTheme.unit * 2

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2

            Item {
                Layout.preferredWidth: KitTheme.unit * 12
                Layout.preferredHeight: KitTheme.unit * 10

                ColourSwatch {
                    objectName: "backColourSwatch"
                    x: KitTheme.unit * 4
                    y: KitTheme.unit * 3
                    z: root.useFore ? 0 : 1
                    swatch: root.backColour
                    chosen: !root.useFore
                    tip: qsTr("Back colour")
                    dragText: "back:" + root.hexOf(root.backColour)
                    onClicked: root.useSide(false)
                }
                ColourSwatch {
                    objectName: "foreColourSwatch"
                    z: root.useFore ? 1 : 0
                    swatch: root.foreColour
                    chosen: root.useFore
                    tip: qsTr("Fore colour")
                    dragText: "fore:" + root.hexOf(root.foreColour)
                    onClicked: root.useSide(true)
                }
            }

            BrushIconButton {
                objectName: "swapColoursButton"
                iconName: "sort"
                tip: qsTr("Swap fore and back colour")
                onClicked: root.swapColours()
            }

            BrushIconButton {
                objectName: "colourEyedropperButton"
                iconName: "eyedropper"
                tip: qsTr("Pick a colour from the window")
                onClicked: eyedropper.begin(root)
            }

            Item { Layout.fillWidth: true }

            Repeater {
                model: [
                    { shape: 0, name: "square", tip: qsTr("Square") },
                    { shape: 1, name: "triangle", tip: qsTr("Triangle") },
                    { shape: 2, name: "disc", tip: qsTr("Disc") }
                ]

                ToolButton {
                    id: shapeButton
                    required property var modelData
                    objectName: "pickerShape_" + modelData.name
                    implicitWidth: KitTheme.unit * 7
                    implicitHeight: KitTheme.unit * 7
                    hoverEnabled: true
                    checked: root.pickerShape === modelData.shape
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.tip
                    ToolTip.delay: 600
                    onClicked: root.pickerShape = modelData.shape
                    background: Rectangle {
                        radius: KitTheme.radius
                        color: shapeButton.checked ? KitTheme.pressedColor
                             : shapeButton.hovered ? KitTheme.hoverColor : "transparent"
                    }
                    contentItem: Item {
                        readonly property color ink: shapeButton.checked ? KitTheme.primaryColor : KitTheme.textColor
                        Rectangle {
                            anchors.centerIn: parent
                            visible: shapeButton.modelData.shape !== 1
                            width: KitTheme.unit * 3.5
                            height: width
                            radius: shapeButton.modelData.shape === 2 ? width / 2 : 1
                            color: "transparent"
                            border.width: 2
                            border.color: parent.ink
                        }
                        Shape {
                            anchors.centerIn: parent
                            visible: shapeButton.modelData.shape === 1
                            width: KitTheme.unit * 4
                            height: width
                            ShapePath {
                                strokeWidth: 2
                                strokeColor: shapeButton.contentItem.ink
                                fillColor: "transparent"
                                joinStyle: ShapePath.RoundJoin
                                startX: 1; startY: KitTheme.unit * 4 - 1
                                PathLine { x: 1; y: 1 }
                                PathLine { x: KitTheme.unit * 4 - 1; y: KitTheme.unit * 2 }
                                PathLine { x: 1; y: KitTheme.unit * 4 - 1 }
                            }
                        }
                    }
                }
            }
        }

        ColourPicker {
            id: picker
            Layout.fillWidth: true
            Layout.preferredHeight: width
            Layout.maximumHeight: KitTheme.unit * 64
            shape: root.pickerShape
            hue: root.hue
            sat: root.sat
            val: root.val
            imageRevision: root.imageRevision
            onPicked: (h, s, v) => root.applyHsv(h, s, v)
            onCommitted: root.remember(root.currentColour)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit

            Repeater {
                model: ["HSV", "RGB", "CMYK"]

                ToolButton {
                    id: modeButton
                    required property string modelData
                    required property int index
                    objectName: "colourMode_" + modelData
                    implicitHeight: KitTheme.unit * 7
                    checked: root.valueMode === index
                    hoverEnabled: true
                    onClicked: root.valueMode = index
                    contentItem: Text {
                        text: modeButton.modelData
                        color: modeButton.checked ? KitTheme.textColor : KitTheme.secondaryTextColor
                        font.pixelSize: KitTheme.fontPixelSize - 2
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: KitTheme.radius
                        color: modeButton.checked ? KitTheme.pressedColor
                             : modeButton.hovered ? KitTheme.hoverColor : "transparent"
                    }
                }
            }

            Item { Layout.fillWidth: true }

            KitTextField {
                id: hexField
                objectName: "colourHex"
                Layout.preferredWidth: KitTheme.unit * 24
                text: root.hexOf(root.currentColour)
                selectByMouse: true
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize - 1
                font.family: "monospace"
                horizontalAlignment: Text.AlignHCenter
                validator: RegularExpressionValidator { regularExpression: /#?[0-9a-fA-F]{0,6}/ }
                background: Rectangle {
                    radius: KitTheme.radius
                    color: KitTheme.windowColor
                    border.width: 1
                    border.color: hexField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
                }
                // Typing breaks the binding to the colour; it comes back either
                // way, showing the colour the engine took or kept.
                onEditingFinished: {
                    root.applyHex(text)
                    text = Qt.binding(() => root.hexOf(root.currentColour))
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit
            visible: root.valueMode === 0

            BrushSlider {
                id: hueSlider
                objectName: "colourValue_H"
                Layout.fillWidth: true
                text: qsTr("Hue")
                from: 0; to: 359; stepSize: 1
                value: Math.round(root.hue * 360) % 360
                format: function (v) { return Math.round(v) + "°" }
                onMoved: (v) => root.applyHsv(v / 360, root.sat, root.val)
                onReleased: root.remember(root.currentColour)
            }
            BrushSlider {
                objectName: "colourValue_S"
                Layout.fillWidth: true
                text: qsTr("Saturation")
                value: root.sat
                onMoved: (v) => root.applyHsv(root.hue, v, root.val)
                onReleased: root.remember(root.currentColour)
            }
            BrushSlider {
                objectName: "colourValue_V"
                Layout.fillWidth: true
                text: qsTr("Brightness")
                value: root.val
                onMoved: (v) => root.applyHsv(root.hue, root.sat, v)
                onReleased: root.remember(root.currentColour)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit
            visible: root.valueMode === 1

            Repeater {
                model: [
                    { key: "R", text: qsTr("Red") },
                    { key: "G", text: qsTr("Green") },
                    { key: "B", text: qsTr("Blue") }
                ]

                BrushSlider {
                    required property var modelData
                    required property int index
                    objectName: "colourValue_" + modelData.key
                    Layout.fillWidth: true
                    text: modelData.text
                    from: 0; to: 255; stepSize: 1
                    value: Math.round([root.currentColour.r, root.currentColour.g, root.currentColour.b][index] * 255)
                    format: function (v) { return String(Math.round(v)) }
                    onMoved: (v) => {
                        const c = root.currentColour
                        const parts = [c.r, c.g, c.b]
                        parts[index] = v / 255
                        root.applyColour(Qt.rgba(parts[0], parts[1], parts[2], 1), false)
                    }
                    onReleased: root.remember(root.currentColour)
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit
            visible: root.valueMode === 2

            Repeater {
                model: [
                    { key: "C", text: qsTr("Cyan") },
                    { key: "M", text: qsTr("Magenta") },
                    { key: "Y", text: qsTr("Yellow") },
                    { key: "K", text: qsTr("Black") }
                ]

                BrushSlider {
                    required property var modelData
                    required property int index
                    readonly property var parts: (root.imageRevision, [cmyk.getC(root.currentColour), cmyk.getM(root.currentColour),
                                                  cmyk.getY(root.currentColour), cmyk.getK(root.currentColour)])
                    objectName: "colourValue_" + modelData.key
                    Layout.fillWidth: true
                    text: modelData.text
                    from: 0; to: 100; stepSize: 1
                    value: Math.round(parts[index] * 100)
                    format: function (v) { return Math.round(v) + "%" }
                    onMoved: (v) => {
                        const p = parts.slice()
                        p[index] = v / 100
                        root.applyColour(cmyk.cmykColor(p[0], p[1], p[2], p[3]), false)
                    }
                    onReleased: root.remember(root.currentColour)
                }
            }
        }

        Text {
            text: qsTr("Recent colours")
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.fontPixelSize - 2
        }

        Flow {
            objectName: "recentColours"
            Layout.fillWidth: true
            spacing: KitTheme.unit

            Repeater {
                model: root.recentColours

                ColourSwatch {
                    required property string modelData
                    required property int index
                    objectName: "recentColour_" + index
                    width: KitTheme.unit * 6
                    height: KitTheme.unit * 6
                    swatch: modelData
                    tip: modelData
                    onClicked: root.useRecent(index)
                }
            }

            Text {
                visible: root.recentColours.length === 0
                text: qsTr("Colours you paint with appear here.")
                color: KitTheme.disabledTextColor
                font.pixelSize: KitTheme.fontPixelSize - 2
            }
        }

        ColourCard {
            Layout.fillWidth: true
            current: root.currentColour
            onUsed: (colour) => {
                root.applyColour(colour, false)
                root.remember(colour)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2

            Text {
                text: qsTr("Colour space")
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize - 2
            }

            KitComboBox {
                id: spaceBox
                objectName: "colourSpaceBox"
                Layout.fillWidth: true
                enabled: root.colourManaged
                model: root.colourSpaces.map(s => s.label)
                currentIndex: {
                    const shortName = ColorSpaceManager.getColorSpaceShort(DraftPaintManager.colorSpace)
                    return shortName === "CMYK" ? 2 : shortName === "P3" ? 1 : 0
                }
                onActivated: (index) => {
                    const space = root.colourSpaces[index]
                    if (space.usable)
                        DraftPaintManager.setColorSpace(space.name)
                    else
                        currentIndex = Qt.binding(() => {
                            const shortName = ColorSpaceManager.getColorSpaceShort(DraftPaintManager.colorSpace)
                            return shortName === "CMYK" ? 2 : shortName === "P3" ? 1 : 0
                        })
                }
            }
        }
    }
}
