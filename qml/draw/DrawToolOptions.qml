import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../component"

// The current tool's own settings in a slim bar. The engine keeps each
// tool's state; the bar remembers what it sent so that it shows the same
// values when the tool comes back.
Rectangle {
    id: options

    // The engine's current tool id.
    property int toolId: -1

    // Last values sent, per tool.
    property int mirrorType: 0
    property int mirrorCount: 4
    property int liquefyType: 2
    // Percent of the canvas's shorter side; the engine takes it as a fraction.
    property real liquefySize: 10
    property real liquefyStrength: 0.5
    property int selectType: 4
    property bool selectAdd: false
    property real wandTolerance: 30
    property int deformType: 0
    // A transform moves the pixels where they are unless the person asks
    // for a layer of their own here; placed text comes on a layer of its
    // own. The bar tells the engine as it opens.
    property bool deformToNewLayer: false
    property real fillTolerance: 20
    property int fillExpand: 0
    property int fillSampler: 0
    property bool fillAnti: true
    property int gradientType: 1
    property int gradientSampler: 0
    property int shapeType: 1
    property int polygonEdges: 5
    property int guideType: 0
    // The lasso fill fills what its outline encloses, or erases it.
    property bool leafFill: true
    // Whether the selection holds anything to take away or transform, as
    // the engine says.
    property bool selectionHasContent: false

    readonly property bool hasOptions: loader.sourceComponent !== null

    implicitWidth: row.implicitWidth + KitTheme.unit * 4
    implicitHeight: KitTheme.unit * 11
    radius: KitTheme.radius * 2
    color: KitTheme.surfaceColor
    border.width: 1
    border.color: KitTheme.dividerColor
    visible: hasOptions

    function componentFor(id) {
        switch (id) {
        case 2: case 3: case 4: return mirrorOptions
        case 11: return liquefyOptions
        case 9: return selectOptions
        case 15: return transformOptions
        case 5: return fillOptions
        case 14: return gradientOptions
        case 10: return shapeOptions
        case 12: return guideOptions
        case 6: return pickOptions
        case 1: return rotateOptions
        case 16: return zoomOptions
        case 13: return leafOptions
        }
        return null
    }

    function sendMirror() {
        DraftToolManager.beginMirror()
        DraftToolManager.setMirrorParams(mirrorType, mirrorType >= 4 ? mirrorCount : 1)
        DraftToolManager.endMirror(mirrorType !== 0)
    }
    function sendLiquefy() {
        DraftToolManager.setLiquidParams(liquefyType, liquefySize / 100, liquefyStrength, true, false)
    }
    function sendSelect() {
        DraftToolManager.setSelectAreaParams(selectType, selectAdd)
        if (selectType === 6)
            DraftToolManager.setSelectMagicParams(0, wandTolerance, 0, true, true)
    }
    function sendFill() {
        DraftToolManager.setPaintPotParams(fillSampler, true, fillAnti, fillExpand, Math.round(fillTolerance))
    }
    function sendGradient() {
        DraftToolManager.setGradientFillParams(gradientType, gradientSampler, 0, fillTolerance, true)
    }
    function sendShape() {
        DraftToolManager.setShapeParams(shapeType, shapeType === 4 ? polygonEdges : -1)
    }
    function sendLeaf() {
        DraftToolManager.setLeafType(leafFill)
    }
    function sendGuides() {
        guideParams.type = guideType
        DraftToolManager.setAssistLineParams(guideParams)
    }
    // The draft's own guide is shown as it was stored: each type is asked
    // of the view in turn, and only the type the view shows fills in the
    // opacity, which is marked unset before. Without a guide of its own the
    // draft gets the panel's.
    function openGuides() {
        // The view's answer for its own type carries its snapping too.
        const snap = guideParams.openAssist
        for (let t = 0; t <= 4; ++t) {
            guideParams.type = t
            const before = guideParams.alpha
            guideParams.alpha = -1
            guideParams.updateParams()
            if (guideParams.alpha >= 0) {
                guideType = t
                return
            }
            guideParams.alpha = before
        }
        guideParams.openAssist = snap
        sendGuides()
    }
    // A guide type chosen shows the view's values for it where it has them.
    function chooseGuideType(t) {
        guideType = t
        guideParams.type = t
        guideParams.updateParams()
        sendGuides()
    }

    // A new guide snaps drawing to it.
    AssistLineParamsModel { id: guideParams; openAssist: true }
    ColorDialog {
        id: guideColourDialog
        title: qsTr("Guide colour")
        selectedColor: guideParams.color
        onAccepted: {
            guideParams.color = selectedColor
            options.sendGuides()
        }
    }

    component OptionLabel: KitText {
        color: KitTheme.secondaryTextColor
        wrapMode: Text.NoWrap
        Layout.alignment: Qt.AlignVCenter
    }
    component Choice: KitComboBox {
        // [{ text, value }]; value is the engine's code.
        property int value
        signal chosen(int value)
        textRole: "text"
        valueRole: "value"
        implicitHeight: KitTheme.unit * 8
        font.pixelSize: KitTheme.fontPixelSize
        focusPolicy: Qt.NoFocus
        Component.onCompleted: currentIndex = Math.max(0, indexOfValue(value))
        onActivated: chosen(currentValue)
        Layout.alignment: Qt.AlignVCenter
    }
    component Amount: KitSlider {
        implicitWidth: KitTheme.unit * 30
        focusPolicy: Qt.NoFocus
        Layout.alignment: Qt.AlignVCenter
        ToolTip.visible: pressed
        ToolTip.text: stepSize >= 1 ? Math.round(value) : value.toFixed(2)
    }
    component OptionButton: KitButton {
        focusPolicy: Qt.NoFocus
        implicitHeight: KitTheme.unit * 8
        Layout.alignment: Qt.AlignVCenter
    }
    component KindButton: DrawIconButton {
        size: KitTheme.unit * 8
        Layout.alignment: Qt.AlignVCenter
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: KitTheme.unit * 2
        anchors.rightMargin: KitTheme.unit * 2
        spacing: KitTheme.unit * 2

        Loader {
            id: loader
            Layout.alignment: Qt.AlignVCenter
            sourceComponent: options.componentFor(options.toolId)
        }
    }

    Component {
        id: mirrorOptions
        RowLayout {
            spacing: KitTheme.unit * 2
            Component.onCompleted: {
                const info = DraftToolManager.getMirrorInfo()
                if (info.length === 3) {
                    options.mirrorType = info[0]
                    options.mirrorCount = info[0] === 5 ? info[2] : info[1]
                }
            }
            OptionLabel { text: qsTr("Symmetry") }
            Choice {
                objectName: "mirrorType"
                value: options.mirrorType
                model: [
                    { text: qsTr("Off"), value: 0 },
                    { text: qsTr("Vertical"), value: 1 },
                    { text: qsTr("Horizontal"), value: 2 },
                    { text: qsTr("Both"), value: 3 },
                    { text: qsTr("Radial"), value: 4 },
                    { text: qsTr("Mandala"), value: 5 }
                ]
                onChosen: (value) => { options.mirrorType = value; options.sendMirror() }
            }
            KitSpinBox {
                editable: false
                visible: options.mirrorType >= 4
                from: options.mirrorType === 5 ? 3 : 2
                to: 8
                value: options.mirrorCount
                focusPolicy: Qt.NoFocus
                onValueModified: { options.mirrorCount = value; options.sendMirror() }
            }
        }
    }

    Component {
        id: leafOptions
        RowLayout {
            spacing: KitTheme.unit
            Component.onCompleted: options.sendLeaf()
            Repeater {
                model: [
                    { icon: "fill", fill: true, tip: qsTr("Fill the outline") },
                    { icon: "eraser", fill: false, tip: qsTr("Erase inside the outline") }
                ]
                KindButton {
                    required property var modelData
                    objectName: "leafKind_" + modelData.icon
                    iconName: modelData.icon
                    toolTip: modelData.tip
                    checked: options.leafFill === modelData.fill
                    onClicked: { options.leafFill = modelData.fill; options.sendLeaf() }
                }
            }
            // Each mirror copy of the outline is filled too.
            Loader {
                Layout.leftMargin: KitTheme.unit
                Layout.alignment: Qt.AlignVCenter
                sourceComponent: mirrorOptions
            }
        }
    }

    Component {
        id: liquefyOptions
        RowLayout {
            spacing: KitTheme.unit * 2
            Component.onCompleted: options.sendLiquefy()
            Choice {
                objectName: "liquefyType"
                value: options.liquefyType
                model: [
                    { text: qsTr("Pinch"), value: 2 },
                    { text: qsTr("Inflate"), value: 3 },
                    { text: qsTr("Shrink"), value: 4 },
                    { text: qsTr("Twirl right"), value: 5 },
                    { text: qsTr("Twirl left"), value: 6 },
                    { text: qsTr("Restore"), value: 7 }
                ]
                onChosen: (value) => { options.liquefyType = value; options.sendLiquefy() }
            }
            OptionLabel { text: qsTr("Size") }
            Amount {
                objectName: "liquefySize"
                from: 1; to: 100; stepSize: 1
                value: options.liquefySize
                onMoved: { options.liquefySize = value; options.sendLiquefy() }
            }
            OptionLabel { text: qsTr("Strength") }
            Amount {
                from: 0.01; to: 1
                value: options.liquefyStrength
                onMoved: { options.liquefyStrength = value; options.sendLiquefy() }
            }
            OptionButton { text: qsTr("Apply"); highlighted: true; onClicked: DraftToolManager.endLiquid(true) }
            OptionButton { text: qsTr("Cancel"); onClicked: DraftToolManager.endLiquid(false) }
        }
    }

    Component {
        id: selectOptions
        RowLayout {
            spacing: KitTheme.unit
            Component.onCompleted: options.sendSelect()
            Repeater {
                model: [
                    { icon: "select-rectangle", type: 4, tip: qsTr("Rectangle") },
                    { icon: "select-ellipse", type: 5, tip: qsTr("Ellipse") },
                    { icon: "select-lasso", type: 2, tip: qsTr("Lasso") },
                    { icon: "select-polygon", type: 3, tip: qsTr("Polygon") },
                    { icon: "select-magic-wand", type: 6, tip: qsTr("Magic wand") },
                    { icon: "select-brush", type: 1, tip: qsTr("Selection brush") }
                ]
                KindButton {
                    required property var modelData
                    objectName: "selectKind_" + modelData.icon
                    iconName: modelData.icon
                    toolTip: modelData.tip
                    checked: options.selectType === modelData.type
                    onClicked: { options.selectType = modelData.type; options.sendSelect() }
                }
            }
            KitCheckBox {
                text: qsTr("Add")
                checked: options.selectAdd
                focusPolicy: Qt.NoFocus
                onToggled: { options.selectAdd = checked; options.sendSelect() }
            }
            OptionLabel { visible: options.selectType === 6; text: qsTr("Tolerance") }
            Amount {
                visible: options.selectType === 6
                from: 0; to: 100; stepSize: 1
                value: options.wandTolerance
                onMoved: { options.wandTolerance = value; options.sendSelect() }
            }
            OptionButton { text: qsTr("Invert"); onClicked: DraftToolManager.selectReverse() }
            OptionButton {
                objectName: "selectDeselect"
                text: qsTr("Deselect")
                enabled: options.selectionHasContent
                onClicked: DraftToolManager.endSelectArea(false, false)
            }
            OptionButton {
                objectName: "selectTransform"
                text: qsTr("Transform")
                enabled: options.selectionHasContent
                onClicked: DraftToolManager.endSelectArea(true, false)
            }
        }
    }

    Component {
        id: transformOptions
        RowLayout {
            spacing: KitTheme.unit * 2
            Component.onCompleted: DraftToolManager.setDeformParams(options.deformType, options.deformToNewLayer, 0)
            Component.onDestruction: options.deformToNewLayer = false
            Choice {
                objectName: "deformType"
                value: options.deformType
                model: [
                    { text: qsTr("Uniform"), value: 0 },
                    { text: qsTr("Free"), value: 1 },
                    { text: qsTr("Distort"), value: 2 },
                    { text: qsTr("Mesh"), value: 3 }
                ]
                onChosen: (value) => {
                    options.deformType = value
                    DraftToolManager.setDeformParams(value, options.deformToNewLayer, 0)
                }
            }
            KitCheckBox {
                objectName: "deformNewLayer"
                text: qsTr("Onto a new layer")
                checked: options.deformToNewLayer
                focusPolicy: Qt.NoFocus
                onToggled: {
                    options.deformToNewLayer = checked
                    DraftToolManager.setDeformParams(options.deformType, checked, 0)
                }
            }
            KindButton {
                iconName: "flip-horizontal"
                toolTip: qsTr("Flip horizontally")
                onClicked: DraftToolManager.deformFlip(true)
            }
            KindButton {
                iconName: "flip-vertical"
                toolTip: qsTr("Flip vertically")
                onClicked: DraftToolManager.deformFlip(false)
            }
            OptionButton { text: qsTr("Reset"); onClicked: DraftToolManager.deformReset() }
            OptionButton {
                objectName: "deformApply"
                text: qsTr("Apply")
                highlighted: true
                onClicked: DraftToolManager.endDeform(true)
            }
            OptionButton {
                objectName: "deformCancel"
                text: qsTr("Cancel")
                onClicked: DraftToolManager.endDeform(false)
            }
        }
    }

    component SamplerChoice: Choice {
        model: [
            { text: qsTr("Current layer"), value: 0 },
            { text: qsTr("Reference layer"), value: 1 },
            { text: qsTr("All layers"), value: 2 }
        ]
    }

    Component {
        id: fillOptions
        RowLayout {
            spacing: KitTheme.unit * 2
            Component.onCompleted: options.sendFill()
            SamplerChoice {
                value: options.fillSampler
                onChosen: (value) => { options.fillSampler = value; options.sendFill() }
            }
            OptionLabel { text: qsTr("Tolerance") }
            Amount {
                objectName: "fillTolerance"
                from: 0; to: 100; stepSize: 1
                value: options.fillTolerance
                onMoved: { options.fillTolerance = value; options.sendFill() }
            }
            OptionLabel { text: qsTr("Expand") }
            KitSpinBox {
                editable: false
                from: 0; to: 20
                value: options.fillExpand
                focusPolicy: Qt.NoFocus
                onValueModified: { options.fillExpand = value; options.sendFill() }
            }
            KitCheckBox {
                text: qsTr("Anti-alias")
                checked: options.fillAnti
                focusPolicy: Qt.NoFocus
                onToggled: { options.fillAnti = checked; options.sendFill() }
            }
        }
    }

    Component {
        id: gradientOptions
        RowLayout {
            spacing: KitTheme.unit * 2
            Component.onCompleted: options.sendGradient()
            Choice {
                objectName: "gradientType"
                value: options.gradientType
                model: [
                    { text: qsTr("Linear"), value: 1 },
                    { text: qsTr("Radial"), value: 2 }
                ]
                onChosen: (value) => { options.gradientType = value; options.sendGradient() }
            }
            SamplerChoice {
                value: options.gradientSampler
                onChosen: (value) => { options.gradientSampler = value; options.sendGradient() }
            }
            OptionLabel { text: qsTr("Tolerance") }
            Amount {
                from: 0; to: 100; stepSize: 1
                value: options.fillTolerance
                onMoved: { options.fillTolerance = value; options.sendGradient() }
            }
        }
    }

    Component {
        id: shapeOptions
        RowLayout {
            spacing: KitTheme.unit
            Component.onCompleted: options.sendShape()
            Repeater {
                model: [
                    { icon: "shape-line", type: 1, tip: qsTr("Line") },
                    { icon: "shape-rectangle", type: 3, tip: qsTr("Rectangle") },
                    { icon: "shape-ellipse", type: 2, tip: qsTr("Ellipse") },
                    { icon: "shape-polygon", type: 4, tip: qsTr("Polygon") }
                ]
                KindButton {
                    required property var modelData
                    objectName: "shapeKind_" + modelData.icon
                    iconName: modelData.icon
                    toolTip: modelData.tip
                    checked: options.shapeType === modelData.type
                    onClicked: { options.shapeType = modelData.type; options.sendShape() }
                }
            }
            OptionLabel { visible: options.shapeType === 4; text: qsTr("Sides") }
            KitSpinBox {
                editable: false
                visible: options.shapeType === 4
                from: 3; to: 12
                value: options.polygonEdges
                focusPolicy: Qt.NoFocus
                onValueModified: { options.polygonEdges = value; options.sendShape() }
            }
        }
    }

    Component {
        id: guideOptions
        RowLayout {
            spacing: KitTheme.unit * 2
            readonly property bool isGrid: options.guideType >= 3
            Component.onCompleted: options.openGuides()
            KitComboBox {
                objectName: "guideType"
                textRole: "text"
                valueRole: "value"
                focusPolicy: Qt.NoFocus
                Layout.alignment: Qt.AlignVCenter
                model: [
                    { text: qsTr("One-point perspective"), value: 0 },
                    { text: qsTr("Two-point perspective"), value: 1 },
                    { text: qsTr("Three-point perspective"), value: 2 },
                    { text: qsTr("Isometric"), value: 3 },
                    { text: qsTr("Grid"), value: 4 }
                ]
                // The types are numbered as listed.
                currentIndex: options.guideType
                onActivated: options.chooseGuideType(currentValue)
            }
            KitCheckBox {
                objectName: "guideSnap"
                text: qsTr("Snap")
                focusPolicy: Qt.NoFocus
                checked: guideParams.openAssist
                onToggled: { guideParams.openAssist = checked; options.sendGuides() }
                Layout.alignment: Qt.AlignVCenter
            }
            Rectangle {
                objectName: "guideColour"
                implicitWidth: KitTheme.unit * 7
                implicitHeight: KitTheme.unit * 7
                radius: KitTheme.radius
                color: Qt.rgba(guideParams.color.r, guideParams.color.g, guideParams.color.b, 1)
                border.width: 1
                border.color: KitTheme.dividerColor
                Layout.alignment: Qt.AlignVCenter
                MouseArea { anchors.fill: parent; onClicked: guideColourDialog.open() }
            }
            OptionLabel { text: qsTr("Opacity") }
            KitSlider {
                objectName: "guideOpacity"
                implicitWidth: KitTheme.unit * 20
                from: 0; to: 1; stepSize: 0.05
                focusPolicy: Qt.NoFocus
                value: guideParams.alpha
                onMoved: { guideParams.alpha = value; options.sendGuides() }
                Layout.alignment: Qt.AlignVCenter
            }
            OptionLabel { visible: isGrid; text: qsTr("Thickness") }
            KitSlider {
                objectName: "guideThickness"
                visible: isGrid
                implicitWidth: KitTheme.unit * 20
                from: 0.1; to: 10; stepSize: 0.1
                focusPolicy: Qt.NoFocus
                value: guideParams.thick
                onMoved: { guideParams.thick = value; options.sendGuides() }
                Layout.alignment: Qt.AlignVCenter
            }
            OptionLabel { visible: isGrid; text: qsTr("Size") }
            KitSpinBox {
                objectName: "guideSize"
                visible: isGrid
                implicitWidth: KitTheme.unit * 26
                from: 1; to: 2000
                focusPolicy: Qt.NoFocus
                value: Math.round(guideParams.size)
                onValueModified: { guideParams.size = value; options.sendGuides() }
                Layout.alignment: Qt.AlignVCenter
            }
            KitComboBox {
                objectName: "guideSizeUnit"
                visible: isGrid
                textRole: "text"
                valueRole: "value"
                focusPolicy: Qt.NoFocus
                implicitWidth: KitTheme.unit * 18
                model: [
                    { text: qsTr("px"), value: 0 },
                    { text: qsTr("cm"), value: 1 },
                    { text: qsTr("mm"), value: 2 }
                ]
                currentIndex: guideParams.sizeUnit
                onActivated: { guideParams.sizeUnit = currentValue; options.sendGuides() }
                Layout.alignment: Qt.AlignVCenter
            }
            OptionButton { text: qsTr("Reset rotation"); onClicked: DraftToolManager.resetAssistLineRotation() }
            OptionButton { text: qsTr("Done"); highlighted: true; onClicked: DraftToolManager.endAssistLine(true) }
            OptionButton { text: qsTr("Remove"); onClicked: DraftToolManager.endAssistLine(false) }
        }
    }

    Component {
        id: pickOptions
        // The drawing preference of the same name: kept for the next start.
        KitCheckBox {
            text: qsTr("Current layer only")
            checked: DrawThemeManager.drawingValue("pickColorFromCurrentLayer")
            focusPolicy: Qt.NoFocus
            onToggled: DrawThemeManager.setDrawing("pickColorFromCurrentLayer", checked)
        }
    }

    Component {
        id: rotateOptions
        OptionButton { text: qsTr("Upright"); onClicked: DraftPaintManager.uprightCanvas(true, false, false, false) }
    }

    Component {
        id: zoomOptions
        RowLayout {
            spacing: KitTheme.unit * 2
            OptionButton { text: qsTr("Zoom in"); onClicked: DraftToolManager.setScaleType(true, false) }
            OptionButton { text: qsTr("Zoom out"); onClicked: DraftToolManager.setScaleType(false, false) }
            OptionButton { text: qsTr("Fit"); onClicked: DraftToolManager.setScaleType(false, true) }
        }
    }
}
