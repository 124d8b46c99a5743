import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../../settings"
import "qrc:/js/Shown.js" as Shown

// One brush's own settings on pages, with a live sample stroke on top. A
// page is made the first time it is shown and kept while the panel lives;
// the tip and texture pickers are made the first time they open. Every
// control reads and writes the brush itself; the engine keeps the values.
//
// The owner sets brush (the current brush), brushType and leaf (a leaf
// brush: only its basic settings apply).
Item {
    id: view

    property var brush: null
    property int brushType: 1
    property bool leaf: false
    // Bumped when the engine changed the brush behind its properties (reset,
    // the canvas's own shortcuts): every row reads its value again.
    property int revision: 0

    // The page shown, by name.
    property string menuIndex: leaf ? "Basic" : "Size"
    readonly property bool newBrushVer: (revision, brush !== null && brush !== undefined && brush.engineVer > 0)
    property bool hasDualBrush: false
    // The dual brush's model while the brush has one.
    property var assistBrush: null
    // The outline brush's model while a leaf brush has one.
    property var strokeBrush: null
    // Set while the pages edit the dual brush instead of the brush.
    property bool curIsDualBrush: false
    readonly property var editBrush: curIsDualBrush && assistBrush ? assistBrush : brush

    readonly property var pageNames: ["Basic", "DualBrush", "Size", "Line", "Texture", "Render", "Color",
                                      "Pressure", "Property", "About"]
    readonly property var offeredPages: leaf ? ["Basic"] : pageNames
    readonly property string defaultPage: leaf ? "Basic" : "Size"
    readonly property string shownPage: offeredPages.indexOf(menuIndex) >= 0 ? menuIndex : defaultPage

    signal closePopups()

    implicitWidth: 260
    implicitHeight: 400

    function pageTitle(name) {
        switch (name) {
        case "Basic": return qsTr("Basic")
        case "DualBrush": return qsTr("Dual brush")
        case "Size": return qsTr("Tip")
        case "Line": return qsTr("Stroke")
        case "Texture": return qsTr("Texture")
        case "Render": return qsTr("Render")
        case "Color": return qsTr("Colour")
        case "Pressure": return qsTr("Pressure")
        case "Property": return qsTr("Brush")
        default: return qsTr("About")
        }
    }

    // Reads again whether the brush has a dual brush. Losing it while its
    // page is shown goes back to the brush's own first page.
    function refreshBrushInfo() {
        const had = hasDualBrush
        const has = brush !== null && brush !== undefined && brush.hasDualBrush()
        if (!has) {
            curIsDualBrush = false
            assistBrush = null
        } else {
            assistBrush = brush.getAssistBrush()
        }
        hasDualBrush = has
        const outline = leaf && brush ? brush.getStrokeBrush() : null
        strokeBrush = outline && outline.id && outline.id.length > 0 ? outline : null
        if (had && !has && menuIndex === "DualBrush")
            menuIndex = defaultPage
        revision++
    }

    // Lets go of what the panel holds before it is closed.
    function release() {
        closePopups()
        curIsDualBrush = false
        assistBrush = null
        strokeBrush = null
        hasDualBrush = false
    }

    function changed() { preview.viewUpdate() }

    // The blend modes as plain rows; render modes leave out the separators.
    function blendTable(render) {
        const all = render ? BrushManager.getRenderBlendModelList() : BrushManager.getBlendModelList()
        const rows = []
        for (let i = 0; i < all.length; ++i) {
            if (all[i].id >= 0)
                rows.push({ name: Shown.text(all[i].name), id: all[i].id })
        }
        return rows
    }

    // The tip and the texture the brush paints with, handed to the screen
    // pictures; a brush without one shows none. Read again only when the
    // path changed.
    property string shownTip: "-"
    property string shownTexture: "-"
    function showPictures() {
        const b = editBrush
        const tip = b ? b.maskTexPath : ""
        const texture = b ? b.texPath : ""
        // The picture first, then whether one shows: a picture is never
        // asked for before it is there.
        if (tip !== shownTip) {
            if (tip !== "")
                brushShapeProvider.sendImage(BrushManager.readImage(tip, pictureSize, pictureSize))
            shownTip = tip
        }
        if (texture !== shownTexture) {
            if (texture !== "")
                brushTexProvider.sendImage(BrushManager.readImage(texture, pictureSize, pictureSize))
            shownTexture = texture
        }
    }
    readonly property int pictureSize: 128

    onBrushChanged: refreshBrushInfo()
    onEditBrushChanged: showPictures()
    onRevisionChanged: showPictures()
    onLeafChanged: {
        menuIndex = defaultPage
        refreshBrushInfo()
    }
    Component.onCompleted: {
        refreshBrushInfo()
        showPictures()
    }

    Connections {
        target: BrushManager
        function onBrushInfoChanged() { view.revision++ }
        function onAssistBrushChanged() { view.refreshBrushInfo() }
        function onMainAndassistBrushChanged() { view.refreshBrushInfo() }
    }

    Connections {
        target: view.brush
        ignoreUnknownSignals: true
        function onWidthChanged() { preview.viewUpdate() }
        function onAlphaChanged() { preview.viewUpdate() }
    }

    Connections {
        target: view.editBrush
        ignoreUnknownSignals: true
        function onMaskTexPathChanged() { view.showPictures() }
        function onTexPathChanged() { view.showPictures() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: KitTheme.unit * 2

        OrvBrushPreview {
            id: preview
            objectName: "brushPreview"
            Layout.fillWidth: true
            Layout.preferredHeight: KitTheme.unit * 16
        }

        Flow {
            Layout.fillWidth: true
            spacing: KitTheme.unit
            visible: view.offeredPages.length > 1

            Repeater {
                model: view.offeredPages

                ItemDelegate {
                    id: tab
                    required property string modelData
                    readonly property bool chosen: view.shownPage === modelData
                    objectName: "brushSettingsTab_" + modelData
                    height: KitTheme.unit * 7
                    leftPadding: KitTheme.unit * 2
                    rightPadding: KitTheme.unit * 2
                    text: view.pageTitle(modelData)
                    onClicked: view.menuIndex = modelData

                    contentItem: Text {
                        text: tab.text
                        color: tab.chosen ? KitTheme.textColor : KitTheme.secondaryTextColor
                        font.pixelSize: KitTheme.fontPixelSize - 2
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: KitTheme.radius
                        color: tab.chosen ? KitTheme.pressedColor
                             : tab.hovered ? KitTheme.hoverColor : "transparent"
                    }
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: view.curIsDualBrush && view.assistBrush !== null
            text: qsTr("Editing the dual brush")
            color: KitTheme.primaryColor
            font.pixelSize: KitTheme.fontPixelSize - 2
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "Basic"
                sourceComponent: BrushSettingsPage {
                    BrushSettingsRows {
                        Layout.fillWidth: true
                        brush: view.editBrush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: view.leaf ? [
                            { title: qsTr("Fill"), rows: [
                                { kind: "slider", prop: "fillAlpha", text: qsTr("Fill opacity") }
                            ] },
                            { title: qsTr("Outline"), rows: [
                                { kind: "switch", prop: "noUseStroke", text: qsTr("Draw the outline"), invert: true },
                                { kind: "slider", prop: "strokeWidth", text: qsTr("Outline width"), from: 0, to: 1 },
                                { kind: "switch", prop: "strokeColorInd", text: qsTr("Outline keeps its own colour") }
                            ] },
                            { title: qsTr("Blur"), rows: [
                                { kind: "slider", prop: "blurStep", text: qsTr("Blur steps"), from: 0, to: 15, step: 1,
                                  format: "whole" },
                                { kind: "slider", prop: "blurSize", text: qsTr("Blur size"), from: 0, to: 4, step: 1,
                                  format: "whole" }
                            ] }
                        ] : [
                            { title: qsTr("Paint"), rows: [
                                { kind: "slider", prop: "alpha", text: qsTr("Opacity") },
                                { kind: "slider", prop: "brushFlow", text: qsTr("Flow") }
                            ] },
                            { title: qsTr("Stabiliser"), rows: [
                                { kind: "slider", prop: "smoothStrength", text: qsTr("Smoothing") }
                            ] }
                        ]
                    }

                    // The brush the outline is drawn with: a pen brush,
                    // attached as a copy and edited here as a brush of its own.
                    Text {
                        Layout.fillWidth: true
                        visible: view.leaf
                        elide: Text.ElideRight
                        text: view.strokeBrush ? qsTr("Outline brush: %1").arg((view.revision, Shown.text(view.strokeBrush.name)))
                                               : qsTr("The outline is drawn with the brush's own stroke.")
                        color: KitTheme.textColor
                        font.pixelSize: KitTheme.fontPixelSize
                    }
                    KitComboBox {
                        id: outlineChoice
                        objectName: "brushOutlineChoice"
                        property var candidates: []
                        Layout.fillWidth: true
                        visible: view.leaf
                        model: candidates.map(b => Shown.text(b.name))
                        function fill() {
                            const list = []
                            const pkgs = BrushManager.getPackageListByType(1)
                            for (let i = 0; i < pkgs.length; ++i) {
                                const brushes = pkgs[i].getBrushList(1)
                                for (let j = 0; j < brushes.length; ++j)
                                    list.push(brushes[j])
                            }
                            candidates = list
                        }
                        Component.onCompleted: if (visible) fill()
                        onVisibleChanged: if (visible) fill()
                    }
                    KitButton {
                        objectName: "brushOutlineAttachButton"
                        Layout.fillWidth: true
                        visible: view.leaf
                        enabled: view.brush !== null && outlineChoice.currentIndex >= 0
                                 && outlineChoice.currentIndex < outlineChoice.candidates.length
                        text: qsTr("Draw the outline with this brush")
                        onClicked: {
                            if (view.brush.setStrokeBrush(outlineChoice.candidates[outlineChoice.currentIndex]))
                                view.refreshBrushInfo()
                        }
                    }
                    BrushSettingsRows {
                        objectName: "brushOutlineRows"
                        Layout.fillWidth: true
                        visible: view.leaf && view.strokeBrush !== null
                        brush: view.strokeBrush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: [
                            { title: qsTr("Outline brush"), rows: [
                                { kind: "slider", prop: "alpha", text: qsTr("Opacity") },
                                { kind: "slider", prop: "hardness", text: qsTr("Hardness") },
                                { kind: "slider", prop: "brushFlow", text: qsTr("Flow") }
                            ] }
                        ]
                    }
                }
            }

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "DualBrush"
                sourceComponent: BrushSettingsPage {
                    Text {
                        Layout.fillWidth: true
                        visible: !view.hasDualBrush
                        wrapMode: Text.Wrap
                        text: qsTr("This brush has no dual brush. Choose one to paint along with it.")
                        color: KitTheme.secondaryTextColor
                        font.pixelSize: KitTheme.fontPixelSize - 1
                    }

                    // Another brush of the same kind, attached as a copy.
                    KitComboBox {
                        id: dualChoice
                        objectName: "brushDualChoice"
                        property var candidates: []
                        Layout.fillWidth: true
                        visible: !view.hasDualBrush
                        model: candidates.map(b => b.name)
                        function fill() {
                            const list = []
                            const own = view.brush ? view.brush.id : ""
                            const pkgs = BrushManager.getPackageListByType(view.brushType)
                            for (let i = 0; i < pkgs.length; ++i) {
                                const brushes = pkgs[i].getBrushList(view.brushType)
                                for (let j = 0; j < brushes.length; ++j)
                                    if (brushes[j].id !== own)
                                        list.push(brushes[j])
                            }
                            candidates = list
                        }
                        Component.onCompleted: fill()
                        onVisibleChanged: if (visible) fill()
                    }

                    KitButton {
                        objectName: "brushDualAttachButton"
                        Layout.fillWidth: true
                        visible: !view.hasDualBrush
                        enabled: view.brush !== null && dualChoice.currentIndex >= 0
                                 && dualChoice.currentIndex < dualChoice.candidates.length
                        text: qsTr("Attach as dual brush")
                        onClicked: {
                            if (view.brush.setAssistBrush(dualChoice.candidates[dualChoice.currentIndex]))
                                view.refreshBrushInfo()
                        }
                    }

                    Text {
                        Layout.fillWidth: true
                        visible: view.hasDualBrush
                        elide: Text.ElideRight
                        text: view.assistBrush ? (view.revision, Shown.text(view.assistBrush.name)) : ""
                        color: KitTheme.textColor
                        font.pixelSize: KitTheme.fontPixelSize
                        font.bold: true
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        visible: view.hasDualBrush
                        spacing: KitTheme.unit * 2

                        Text {
                            Layout.fillWidth: true
                            text: qsTr("Edit the dual brush")
                            color: KitTheme.textColor
                            font.pixelSize: KitTheme.fontPixelSize - 1
                        }

                        KitSwitch {
                            objectName: "brushDualEditSwitch"
                            padding: 0
                            checked: view.curIsDualBrush
                            onToggled: view.curIsDualBrush = checked
                        }
                    }

                    BrushSettingsRows {
                        id: dualRows
                        property var modes: []
                        Layout.fillWidth: true
                        visible: view.hasDualBrush
                        Component.onCompleted: modes = view.blendTable(false)
                        brush: view.brush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: [
                            { title: qsTr("Dual brush"), rows: [
                                { kind: "switch", prop: "useDualBrush", text: qsTr("Use the dual brush") },
                                { kind: "blend", prop: "dualBlendMode", text: qsTr("Blend mode"),
                                  table: dualRows.modes }
                            ] }
                        ]
                    }

                    // Whether the dual brush follows its own pressure curve
                    // or the main brush's; a setting of the dual brush.
                    BrushSettingsRows {
                        Layout.fillWidth: true
                        visible: view.hasDualBrush
                        brush: view.assistBrush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: [
                            { title: qsTr("Pressure"), rows: [
                                { kind: "switch", prop: "pressureCurveIndependent",
                                  text: qsTr("Its own pressure curve") }
                            ] }
                        ]
                    }

                    KitButton {
                        objectName: "brushDualSwapButton"
                        Layout.fillWidth: true
                        visible: view.hasDualBrush
                        // The program's own brushes keep their main brush.
                        enabled: view.brush !== null && !(view.revision, view.brush.buildIn)
                        text: qsTr("Swap with the main brush")
                        onClicked: {
                            if (view.brush && view.brush.swapMainAssistBrush())
                                view.refreshBrushInfo()
                        }
                    }

                    KitButton {
                        objectName: "brushDualRemoveButton"
                        Layout.fillWidth: true
                        visible: view.hasDualBrush
                        text: qsTr("Remove the dual brush")
                        onClicked: {
                            if (view.brush)
                                view.brush.clearAssistBrush()
                        }
                    }
                }
            }

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "Size"
                sourceComponent: BrushSettingsPage {
                    // The picture in use beside the button that changes it.
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: KitTheme.unit * 2

                        BrushPicture {
                            objectName: "brushTipPicture"
                            Layout.preferredWidth: KitTheme.unit * 20
                            Layout.preferredHeight: KitTheme.unit * 20
                            provider: brushShapeProvider
                            providerName: "brushShapeProvider"
                            shown: view.shownTip !== ""
                            emptyText: qsTr("A round tip, no picture")
                        }

                        KitButton {
                            objectName: "brushSettingsShapeButton"
                            Layout.fillWidth: true
                            text: qsTr("Choose a tip…")
                            enabled: view.editBrush !== null && view.editBrush !== undefined
                            onClicked: shapePopup.open()
                        }
                    }

                    BrushPresetPopup {
                        id: shapePopup
                        objectName: "brushSettingsShapePopup"
                        pickerName: "brushSettingsShapePicker"
                        shapes: true
                        brush: view.editBrush
                        onClosed: view.changed()
                    }

                    Connections {
                        target: view
                        function onClosePopups() { shapePopup.close() }
                    }

                    BrushSettingsRows {
                        Layout.fillWidth: true
                        brush: view.editBrush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: [
                            { title: qsTr("Tip"), rows: [
                                { kind: "switch", prop: "useShape", text: qsTr("Use the tip picture") },
                                { kind: "switch", prop: "reverseShape", text: qsTr("Invert the tip") },
                                { kind: "switch", prop: "square", text: qsTr("Square tip") },
                                { kind: "slider", prop: "hardness", text: qsTr("Hardness") },
                                { kind: "slider", prop: "roundness", text: qsTr("Roundness") },
                                { kind: "slider", prop: "rotation", text: qsTr("Angle"), from: 0, to: 360, step: 1,
                                  format: "degrees" },
                                { kind: "slider", prop: "spacing", text: qsTr("Spacing"), from: 0.01, to: 1 }
                            ] },
                            { title: qsTr("Jitter"), rows: [
                                { kind: "slider", prop: "dynamicWidth", text: qsTr("Size jitter") },
                                { kind: "slider", prop: "dynamicRot", text: qsTr("Angle jitter") },
                                { kind: "slider", prop: "roundnessDynamic", text: qsTr("Roundness jitter") }
                            ] }
                        ]
                    }
                }
            }

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "Line"
                sourceComponent: BrushSettingsPage {
                    BrushSettingsRows {
                        Layout.fillWidth: true
                        brush: view.editBrush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: [
                            { title: qsTr("Taper"), rows: [
                                { kind: "switch", prop: "openTaper", text: qsTr("Taper the ends") },
                                { kind: "slider", prop: "taperHeadLength", text: qsTr("Start length"), from: 0, to: 24,
                                  format: "plain" },
                                { kind: "slider", prop: "taperTailLength", text: qsTr("End length"), from: 0, to: 24,
                                  format: "plain" },
                                { kind: "slider", prop: "taperSize", text: qsTr("End size") },
                                { kind: "slider", prop: "taperOpacity", text: qsTr("End opacity") }
                            ] },
                            { title: qsTr("Scatter"), rows: [
                                { kind: "switch", prop: "spread", text: qsTr("Scatter the dabs") },
                                { kind: "slider", prop: "spreadVal", text: qsTr("Distance") },
                                { kind: "slider", prop: "spreadPoints", text: qsTr("Count"), from: 1, to: 16, step: 1,
                                  format: "whole" }
                            ] },
                            { title: qsTr("Jitter"), rows: [
                                { kind: "slider", prop: "dynamicAlpha", text: qsTr("Opacity jitter") },
                                { kind: "slider", prop: "dynamicSpa", text: qsTr("Spacing jitter") }
                            ] }
                        ]
                    }
                }
            }

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "Texture"
                sourceComponent: BrushSettingsPage {
                    // The picture in use beside the button that changes it.
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: KitTheme.unit * 2

                        BrushPicture {
                            objectName: "brushTexturePicture"
                            Layout.preferredWidth: KitTheme.unit * 20
                            Layout.preferredHeight: KitTheme.unit * 20
                            provider: brushTexProvider
                            providerName: "brushTexProvider"
                            shown: view.shownTexture !== ""
                            emptyText: qsTr("No texture")
                        }

                        KitButton {
                            objectName: "brushSettingsTextureButton"
                            Layout.fillWidth: true
                            text: qsTr("Choose a texture…")
                            enabled: view.editBrush !== null && view.editBrush !== undefined
                            onClicked: texturePopup.open()
                        }
                    }

                    BrushPresetPopup {
                        id: texturePopup
                        objectName: "brushSettingsTexturePopup"
                        pickerName: "brushSettingsTexturePicker"
                        shapes: false
                        brush: view.editBrush
                        onClosed: view.changed()
                    }

                    Connections {
                        target: view
                        function onClosePopups() { texturePopup.close() }
                    }

                    BrushSettingsRows {
                        id: textureRows
                        property var modes: []
                        Layout.fillWidth: true
                        Component.onCompleted: modes = view.blendTable(false)
                        brush: view.editBrush
                        revision: view.revision
                        onChanged: view.changed()
                        // The current engine offsets the texture by an amount;
                        // the older one only at random.
                        groups: [
                            { title: qsTr("Texture"), rows: [
                                { kind: "switch", prop: "useTex", text: qsTr("Use the texture") },
                                { kind: "switch", prop: "reverseTex", text: qsTr("Invert the texture") },
                                { kind: "slider", prop: "texScale", text: qsTr("Scale"), from: 0.1, to: 4,
                                  format: "plain" },
                                { kind: "blend", prop: "texBlendType", text: qsTr("Blend mode"),
                                  table: textureRows.modes },
                                { kind: "switch", prop: "bruTexPingpu", text: qsTr("Lay over the whole canvas") }
                            ] },
                            { title: qsTr("Offset"), rows: view.newBrushVer ? [
                                { kind: "switch", prop: "texOffsetType", text: qsTr("Same offset for every dab") },
                                { kind: "slider", prop: "texOffsetV2", text: qsTr("Offset") }
                            ] : [
                                { kind: "switch", prop: "useTexOffset", text: qsTr("Random offset") }
                            ] }
                        ]
                    }
                }
            }

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "Render"
                sourceComponent: BrushSettingsPage {
                    BrushSettingsRows {
                        id: renderRows
                        property var modes: []
                        Layout.fillWidth: true
                        Component.onCompleted: modes = view.blendTable(true)
                        brush: view.editBrush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: [
                            { title: qsTr("Blending"), rows: [
                                { kind: "blend", prop: "blendType", text: qsTr("Blend mode"),
                                  table: renderRows.modes },
                                { kind: "switch", prop: "transmit", text: qsTr("Transmit") }
                            ] },
                            { title: qsTr("Edges"), rows: [
                                { kind: "switch", prop: "pixelPen", text: qsTr("Pixel pen") },
                                { kind: "switch", prop: "noAA", text: qsTr("No antialiasing") }
                            ] },
                            { title: qsTr("Hollow"), rows: [
                                { kind: "slider", prop: "hollowVal", text: qsTr("Hollow") }
                            ] }
                        ]
                    }
                }
            }

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "Color"
                sourceComponent: BrushSettingsPage {
                    BrushSettingsRows {
                        Layout.fillWidth: true
                        brush: view.editBrush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: [
                            { title: qsTr("Colour jitter"), rows: [
                                { kind: "switch", prop: "openColorRand", text: qsTr("Vary the colour") },
                                { kind: "slider", prop: "colorRandH", text: qsTr("Hue") },
                                { kind: "slider", prop: "colorRandS", text: qsTr("Saturation") },
                                { kind: "slider", prop: "colorRandV", text: qsTr("Brightness") }
                            ] },
                            { title: qsTr("Colour by pressure"), rows: [
                                { kind: "switch", prop: "openColorPres", text: qsTr("Pressure changes the colour") },
                                { kind: "slider", prop: "colorPresH", text: qsTr("Hue") },
                                { kind: "slider", prop: "colorPresS", text: qsTr("Saturation") },
                                { kind: "slider", prop: "colorPresV", text: qsTr("Brightness") }
                            ] },
                            { title: qsTr("Tip colour"), rows: [
                                { kind: "switch", prop: "shapeColor", text: qsTr("The tip keeps its own colours") }
                            ] }
                        ]
                    }
                }
            }

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "Pressure"
                sourceComponent: BrushSettingsPage {
                    BrushSettingsRows {
                        Layout.fillWidth: true
                        brush: view.editBrush
                        revision: view.revision
                        onChanged: view.changed()
                        groups: [
                            { title: qsTr("Pressure"), rows: [
                                { kind: "switch", prop: "supportPressure", text: qsTr("Pressure changes the stroke") },
                                { kind: "switch", prop: "pressReverse", text: qsTr("Reverse the pressure") },
                                { kind: "switch", prop: "pressUsePercent",
                                  text: qsTr("Minimum size follows the size") },
                                { kind: "slider", prop: "smallWidthPercent", text: qsTr("Minimum size") },
                                { kind: "slider", prop: "smallAlpha", text: qsTr("Minimum opacity") },
                                { kind: "slider", prop: "smallBrushFlow", text: qsTr("Minimum flow") }
                            ] },
                            { title: qsTr("Tilt"), rows: [
                                { kind: "switch", prop: "tiltOpened", text: qsTr("Tilt changes the stroke") }
                            ] }
                        ]
                    }

                    // The brush's own pressure curve, on top of the pen's:
                    // points {x, y} in 0..100 kept with the brush, none
                    // for a straight line.
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Pressure curve of this brush")
                        color: KitTheme.textColor
                        font.pixelSize: KitTheme.fontPixelSize
                        font.bold: true
                    }
                    PressureCurveEditor {
                        id: brushCurve
                        objectName: "brushPressureCurve"
                        tableName: "brushPressureCurve"
                        Layout.preferredWidth: KitTheme.unit * 48
                        Layout.preferredHeight: KitTheme.unit * 48
                        enabled: view.editBrush !== null && view.editBrush.supportPressure
                        readonly property var kept: view.editBrush ? (view.revision, view.editBrush.pressureCurvePoints) : []
                        onKeptChanged: showKept()
                        Component.onCompleted: showKept()
                        function showKept() {
                            const pts = []
                            for (let i = 0; i < kept.length; ++i)
                                pts.push({ x: Math.round(kept[i].x * 2.55), y: Math.round(kept[i].y * 2.55) })
                            load(pts.length >= 2 ? pts : [{ x: 0, y: 0 }, { x: 255, y: 255 }])
                        }
                        onEdited: {
                            if (!view.editBrush)
                                return
                            const pts = points()
                            const straight = pts.length === 2 && pts[0].x === 0 && pts[0].y === 0
                                             && pts[1].x === 255 && pts[1].y === 255
                            const out = []
                            if (!straight)
                                for (let i = 0; i < pts.length; ++i)
                                    out.push({ x: Math.round(pts[i].x / 2.55 * 10) / 10,
                                               y: Math.round(pts[i].y / 2.55 * 10) / 10 })
                            view.editBrush.pressureCurvePoints = out
                            view.changed()
                        }
                    }
                    KitButton {
                        objectName: "brushPressureCurveReset"
                        text: qsTr("Straight line")
                        enabled: brushCurve.enabled
                        onClicked: brushCurve.reset()
                    }
                }
            }

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "Property"
                sourceComponent: BrushSettingsPage {
                    KitTextField {
                        objectName: "brushNameField"
                        Layout.fillWidth: true
                        // A built-in brush's name is shown in the person's
                        // language; a brush of their own keeps the name they gave.
                        text: view.brush ? (view.revision, view.brush.buildIn ? Shown.text(view.brush.name) : view.brush.name) : ""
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
                            if (view.brush && !view.brush.buildIn && text.trim() !== "" && text !== view.brush.name)
                                view.brush.name = text.trim()
                        }
                    }

                    KitButton {
                        objectName: "brushResetButton"
                        Layout.fillWidth: true
                        text: qsTr("Reset")
                        enabled: view.brush !== null
                        onClicked: {
                            BrushManager.resetParams()
                            BrushManager.refreshCurrentBrush()
                            view.revision++
                            view.changed()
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

            BrushSettingsPageLoader {
                anchors.fill: parent
                shownPage: view.shownPage
                page: "About"
                sourceComponent: BrushSettingsPage {
                    Repeater {
                        model: view.brush ? (view.revision, [
                            { label: qsTr("Name"), value: view.brush.name },
                            { label: qsTr("Made by"), value: view.brush.creator },
                            { label: qsTr("Built in"), value: view.brush.buildIn ? qsTr("Yes") : qsTr("No") },
                            { label: qsTr("Engine"), value: view.newBrushVer ? qsTr("Current") : qsTr("Legacy") },
                            { label: qsTr("Version"), value: String(view.brush.ver) }
                        ]) : []

                        RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: KitTheme.unit * 2

                            Text {
                                text: modelData.label
                                color: KitTheme.secondaryTextColor
                                font.pixelSize: KitTheme.fontPixelSize - 1
                            }
                            Text {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignRight
                                elide: Text.ElideRight
                                text: modelData.value
                                color: KitTheme.textColor
                                font.pixelSize: KitTheme.fontPixelSize - 1
                            }
                        }
                    }
                }
            }
        }
    }
}
