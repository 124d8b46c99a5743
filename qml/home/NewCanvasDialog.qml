import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "qrc:/js/Shown.js" as Shown

// Size, unit, resolution, canvas kind and paper of a new canvas. The sizes
// the person types are in the chosen unit; what is created is in pixels.
HomePopup {
    id: dialog

    readonly property int captionPixelSize: 12
    readonly property color errorColor: "#E0443E"

    // Smallest and largest side the engine accepts; read when opened.
    property int minSide: 16
    property int maxSide: 6000
    property int pixelWidth: 1920
    property int pixelHeight: 1080
    property int unit: 0
    property int ppi: 300
    property int canvasType: 0
    property int backgroundIndex: 0
    // An animation draft opens with its timeline: frames per second and
    // length in seconds.
    property bool animation: false
    property int frameRate: 12
    property int lengthSec: 10

    readonly property var unitNames: [qsTr("px"), qsTr("mm"), qsTr("cm"), qsTr("ft")]
    readonly property var presets: [
        { name: qsTr("Screen"), unit: 0, width: 1920, height: 1080 },
        { name: qsTr("4K screen"), unit: 0, width: 3840, height: 2160 },
        { name: qsTr("Square"), unit: 0, width: 2048, height: 2048 },
        { name: qsTr("A4"), unit: 1, width: 210, height: 297 },
        { name: qsTr("A5"), unit: 1, width: 148, height: 210 },
        { name: qsTr("Postcard"), unit: 1, width: 100, height: 148 }
    ]
    // The person's own sizes, newest first, as the settings keep them: a
    // JSON array of { unit, width, height, ppi }, the sides in the unit they
    // were typed in.
    property var templates: []
    readonly property int maxTemplates: 12
    readonly property bool ppiValid: ppi >= 10 && ppi <= 600
    readonly property bool sizeValid: pixelWidth >= minSide && pixelWidth <= maxSide
                                      && pixelHeight >= minSide && pixelHeight <= maxSide
    readonly property bool valid: ppiValid && sizeValid

    // The finished choice: { title, width, height, unit, ppi, type, backgroundIndex,
    // animation, frameRate, lengthSec }.
    signal createRequested(var choice)

    objectName: "newCanvasDialog"
    title: qsTr("New canvas")
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 560, KitTheme.unit * 140)

    function pixelsOf(value) {
        const v = Number(value)
        if (!isFinite(v))
            return 0
        switch (unit) {
        case 1: return Math.round(v / 25.4 * ppi)
        case 2: return Math.round(v / 2.54 * ppi)
        case 3: return Math.round(v * 12 * ppi)
        default: return Math.round(v)
        }
    }

    function displayOf(pixels) {
        let v = pixels
        switch (unit) {
        case 1: v = pixels / ppi * 25.4; break
        case 2: v = pixels / ppi * 2.54; break
        case 3: v = pixels / ppi / 12; break
        default: return String(pixels)
        }
        return String(Number(v.toFixed(3)))
    }

    function showSizes() {
        widthField.text = displayOf(pixelWidth)
        heightField.text = displayOf(pixelHeight)
    }

    function applyPreset(preset) {
        unit = preset.unit
        unitBox.currentIndex = preset.unit
        widthField.text = String(preset.width)
        heightField.text = String(preset.height)
        pixelWidth = pixelsOf(preset.width)
        pixelHeight = pixelsOf(preset.height)
    }

    function settingsHas(name) {
        return typeof SettingsHelper !== "undefined" && SettingsHelper !== null
            && typeof SettingsHelper[name] === "function"
    }

    // A damaged or foreign entry is left out rather than offered.
    function loadTemplates() {
        let stored = []
        try {
            stored = JSON.parse(settingsHas("getCanvasTemplate") ? SettingsHelper.getCanvasTemplate() || "[]" : "[]")
        } catch (e) {
            stored = []
        }
        const kept = []
        for (const t of Array.isArray(stored) ? stored : []) {
            if (!t || typeof t !== "object")
                continue
            const entry = { unit: Number(t.unit), width: Number(t.width), height: Number(t.height), ppi: Number(t.ppi) }
            if ([0, 1, 2, 3].indexOf(entry.unit) >= 0 && entry.width > 0 && entry.height > 0
                    && entry.ppi >= 10 && entry.ppi <= 600 && kept.length < maxTemplates)
                kept.push(entry)
        }
        templates = kept
    }

    function storeTemplates(list) {
        templates = list
        if (settingsHas("saveCanvasTemplate"))
            SettingsHelper.saveCanvasTemplate(JSON.stringify(list))
    }

    function sameTemplate(a, b) {
        return a.unit === b.unit && a.width === b.width && a.height === b.height && a.ppi === b.ppi
    }

    // The size as typed now becomes the first of the person's own.
    function keepTemplate() {
        if (!valid)
            return
        const t = { unit: unit, width: Number(widthField.text), height: Number(heightField.text), ppi: ppi }
        if (!(t.width > 0 && t.height > 0))
            return
        storeTemplates([t].concat(templates.filter(o => !sameTemplate(o, t))).slice(0, maxTemplates))
    }

    function removeTemplate(index) {
        storeTemplates(templates.filter((o, i) => i !== index))
    }

    function applyTemplate(t) {
        ppi = t.ppi
        ppiField.text = String(t.ppi)
        applyPreset(t)
    }

    function templateName(t) {
        return t.unit === 0 ? qsTr("%1 × %2 px").arg(t.width).arg(t.height)
                            : qsTr("%1 × %2 %3, %4 ppi").arg(t.width).arg(t.height).arg(unitNames[t.unit]).arg(t.ppi)
    }

    function create() {
        if (!valid)
            return
        const choice = {
            title: titleField.text.trim(),
            width: pixelWidth,
            height: pixelHeight,
            unit: unit,
            ppi: ppi,
            type: canvasType,
            backgroundIndex: backgroundIndex,
            animation: animation,
            frameRate: frameRate,
            lengthSec: lengthSec
        }
        close()
        createRequested(choice)
    }

    onAboutToShow: {
        minSide = DraftEngineManager.getMinCanvasWidth()
        maxSide = DraftEngineManager.getMaxCanvasHeight()
        titleField.text = ""
        animation = false
        ppiField.text = String(ppi)
        showSizes()
        papers.loadData()
        papers.currentIndex = backgroundIndex
        loadTemplates()
    }
    onOpened: widthField.forceActiveFocus()

    BackGroundParamListModel2 {
        id: papers
        onCurrentIndexChanged: dialog.backgroundIndex = currentIndex
    }

    component FieldLabel: Text {
        color: KitTheme.secondaryTextColor
        font.pixelSize: 12
    }

    component NumberField: KitTextField {
        id: field
        Layout.fillWidth: true
        font.pixelSize: KitTheme.fontPixelSize
        color: KitTheme.textColor
        selectByMouse: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        validator: DoubleValidator { bottom: 0; decimals: 3; notation: DoubleValidator.StandardNotation }
        background: Rectangle {
            implicitHeight: KitTheme.unit * 9
            radius: KitTheme.radius
            color: KitTheme.windowColor
            border.width: 1
            border.color: field.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
        }
    }

    FieldLabel { text: qsTr("Name") }
    KitTextField {
        id: titleField
        objectName: "newCanvasTitle"
        Layout.fillWidth: true
        font.pixelSize: KitTheme.fontPixelSize
        color: KitTheme.textColor
        placeholderText: qsTr("Untitled")
        placeholderTextColor: KitTheme.disabledTextColor
        maximumLength: 100
        selectByMouse: true
        onAccepted: dialog.create()
        background: Rectangle {
            implicitHeight: KitTheme.unit * 9
            radius: KitTheme.radius
            color: KitTheme.windowColor
            border.width: 1
            border.color: titleField.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
        }
    }

    FieldLabel {
        text: qsTr("Presets")
        // Records the graphics device's report on this window's OpenGL context.
        OrvOpenGLView {
            objectName: "deviceInfoProbe"
            width: 1
            height: 1
        }
    }
    Flow {
        Layout.fillWidth: true
        spacing: KitTheme.unit * 2
        Repeater {
            model: dialog.presets
            KitButton {
                required property var modelData
                required property int index
                objectName: "newCanvasPreset_" + index
                implicitHeight: KitTheme.unit * 7
                leftPadding: KitTheme.unit * 3
                rightPadding: KitTheme.unit * 3
                text: modelData.name
                onClicked: dialog.applyPreset(modelData)
            }
        }
        // The picture copied last, at its own size.
        KitButton {
            readonly property size copied: DraftToolManager.clipboardImageSize
            objectName: "newCanvasClipboardSize"
            visible: copied.width > 0 && copied.height > 0
            implicitHeight: KitTheme.unit * 7
            leftPadding: KitTheme.unit * 3
            rightPadding: KitTheme.unit * 3
            text: qsTr("Clipboard %1 × %2").arg(copied.width).arg(copied.height)
            onClicked: dialog.applyPreset({ unit: 0, width: copied.width, height: copied.height })
        }
    }

    FieldLabel { text: qsTr("Your sizes") }
    Flow {
        Layout.fillWidth: true
        spacing: KitTheme.unit * 2
        Repeater {
            model: dialog.templates
            Row {
                id: template
                required property var modelData
                required property int index
                spacing: 0
                KitButton {
                    objectName: "newCanvasTemplate_" + template.index
                    implicitHeight: KitTheme.unit * 7
                    leftPadding: KitTheme.unit * 3
                    rightPadding: KitTheme.unit * 3
                    text: dialog.templateName(template.modelData)
                    onClicked: dialog.applyTemplate(template.modelData)
                }
                KitIconButton {
                    objectName: "newCanvasTemplateRemove_" + template.index
                    implicitWidth: KitTheme.unit * 7
                    implicitHeight: KitTheme.unit * 7
                    iconName: "close"
                    tip: qsTr("Forget this size")
                    onClicked: dialog.removeTemplate(template.index)
                }
            }
        }
        KitButton {
            objectName: "newCanvasKeepTemplate"
            implicitHeight: KitTheme.unit * 7
            leftPadding: KitTheme.unit * 3
            rightPadding: KitTheme.unit * 3
            enabled: dialog.valid
            text: qsTr("Keep this size")
            onClicked: dialog.keepTemplate()
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 3
        columnSpacing: KitTheme.unit * 3
        rowSpacing: KitTheme.unit

        FieldLabel { text: qsTr("Width") }
        FieldLabel { text: qsTr("Height") }
        FieldLabel { text: qsTr("Unit") }

        NumberField {
            id: widthField
            objectName: "newCanvasWidth"
            onAccepted: dialog.create()
            onTextEdited: dialog.pixelWidth = dialog.pixelsOf(text)
        }
        NumberField {
            id: heightField
            objectName: "newCanvasHeight"
            onAccepted: dialog.create()
            onTextEdited: dialog.pixelHeight = dialog.pixelsOf(text)
        }
        KitComboBox {
            id: unitBox
            objectName: "newCanvasUnit"
            Layout.preferredWidth: KitTheme.unit * 24
            model: dialog.unitNames
            onActivated: (index) => {
                dialog.unit = index
                dialog.showSizes()
            }
        }

        FieldLabel { text: qsTr("Resolution (ppi)") }
        FieldLabel { text: qsTr("Canvas") }
        Item { implicitWidth: 1; implicitHeight: 1 }

        NumberField {
            id: ppiField
            objectName: "newCanvasPpi"
            onAccepted: dialog.create()
            validator: IntValidator { bottom: 0; top: 9999 }
            onTextEdited: {
                dialog.ppi = Number(text)
                // A physical size stays the same; its pixels follow the resolution.
                if (dialog.unit !== 0 && dialog.ppiValid) {
                    dialog.pixelWidth = dialog.pixelsOf(widthField.text)
                    dialog.pixelHeight = dialog.pixelsOf(heightField.text)
                }
            }
        }
        KitComboBox {
            id: typeBox
            objectName: "newCanvasType"
            Layout.fillWidth: true
            model: [qsTr("General"), qsTr("Pixel art")]
            onActivated: (index) => dialog.canvasType = index
        }
        Item { implicitWidth: 1; implicitHeight: 1 }
    }

    KitCheckBox {
        objectName: "newCanvasAnimation"
        text: qsTr("Animation")
        checked: dialog.animation
        onToggled: dialog.animation = checked
        // Return makes the canvas from here as from every field.
        Keys.onReturnPressed: dialog.create()
        Keys.onEnterPressed: dialog.create()
    }

    // The animation's rate and length, under the choice so that the dialog
    // keeps its width.
    GridLayout {
        visible: dialog.animation
        Layout.fillWidth: true
        columns: 2
        columnSpacing: KitTheme.unit * 3
        rowSpacing: KitTheme.unit * 2
        FieldLabel { text: qsTr("Frames per second") }
        KitSpinBox {
            objectName: "newCanvasFrameRate"
            from: 1
            to: 60
            editable: true
            value: dialog.frameRate
            onValueModified: dialog.frameRate = value
        }
        FieldLabel { text: qsTr("Length (s)") }
        KitSpinBox {
            objectName: "newCanvasAnimLength"
            from: 1
            to: 600
            editable: true
            value: dialog.lengthSec
            onValueModified: dialog.lengthSec = value
        }
    }

    Text {
        objectName: "newCanvasSummary"
        Layout.fillWidth: true
        font.pixelSize: dialog.captionPixelSize
        wrapMode: Text.Wrap
        color: dialog.valid ? KitTheme.secondaryTextColor : dialog.errorColor
        text: !dialog.ppiValid
              ? qsTr("The resolution must be between 10 and 600 ppi.")
              : !dialog.sizeValid
                ? qsTr("Each side must be between %1 and %2 pixels (now %3 × %4).")
                      .arg(dialog.minSide).arg(dialog.maxSide).arg(dialog.pixelWidth).arg(dialog.pixelHeight)
                : qsTr("%1 × %2 pixels at %3 ppi").arg(dialog.pixelWidth).arg(dialog.pixelHeight).arg(dialog.ppi)
    }

    FieldLabel {
        visible: paperList.count > 0
        text: qsTr("Paper")
    }
    ListView {
        id: paperList
        objectName: "newCanvasPapers"
        visible: count > 0
        Layout.fillWidth: true
        Layout.preferredHeight: KitTheme.unit * 22
        orientation: ListView.Horizontal
        spacing: KitTheme.unit * 2
        clip: true
        model: papers
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: paper
            required property var qtObject
            required property int index
            readonly property bool chosen: papers.currentIndex === qtObject.sourceIndex
            readonly property string iconPrefix: "data:image/png;base64,"
            objectName: "newCanvasPaper_" + index
            width: KitTheme.unit * 17
            height: ListView.view.height
            Rectangle {
                id: swatch
                anchors.horizontalCenter: parent.horizontalCenter
                width: KitTheme.unit * 15
                height: width
                radius: KitTheme.radius
                color: KitTheme.windowColor
                border.width: paper.chosen ? 2 : 1
                border.color: paper.chosen ? KitTheme.primaryColor : KitTheme.dividerColor
                Image {
                    anchors.fill: parent
                    anchors.margins: 3
                    // A paper without an icon has an empty payload.
                    source: paper.qtObject.iconPath.length > paper.iconPrefix.length ? paper.qtObject.iconPath : ""
                    fillMode: Image.PreserveAspectFit
                }
            }
            Text {
                anchors.top: swatch.bottom
                anchors.topMargin: KitTheme.unit
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: Shown.text(paper.qtObject.name)
                color: paper.chosen ? KitTheme.textColor : KitTheme.secondaryTextColor
                font.pixelSize: dialog.captionPixelSize
            }
            MouseArea {
                anchors.fill: parent
                onClicked: papers.currentIndex = paper.qtObject.sourceIndex
            }
        }
    }

    buttons: [
        KitButton {
            objectName: "newCanvasCancel"
            text: qsTr("Cancel")
            onClicked: dialog.close()
        },
        KitButton {
            objectName: "newCanvasCreate"
            highlighted: true
            enabled: dialog.valid
            text: qsTr("Create")
            onClicked: dialog.create()
        }
    ]
}
