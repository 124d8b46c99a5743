import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import orvina 1.0
import OrvKit
import "LayerLookup.js" as Lookup
import "qrc:/js/Shown.js" as Shown

// The layer panel of the draw screen. It reads the open draft's layer tree
// from DraftLayerManager and sends every edit there; the engine answers
// later, so after each change the panel asks for the tree again (50 ms
// after the last report) and rebuilds its rows from it.
// paintView: the canvas item; when the draw screen leaves it unset the
// panel finds the item named "paintView" in its window.
Item {
    id: panel

    property Item paintView: null
    // Flat list of what the rows show, top of the stack first. The list
    // view is driven by its length, so rows keep their items (and an open
    // name editor) while only their contents change.
    property var rows: []
    readonly property var blankEntry: ({
        layer: null, depth: 0, name: "", isGroup: false, expanded: false, visible: true, parentVisible: true,
        locked: false, lockAlpha: false, clipped: false, hasMask: false, maskActive: false, maskOpened: false,
        active: false, caption: ""
    })
    // The engine's layer blend modes, read once (the table never changes).
    property var blendModes: []
    property real activeAlpha: 1
    property int activeBlend: 0
    property bool bgVisible: true
    property color bgColor: "#FFFFFF"
    // The row a dragged row would land at and how: 0 above, 1 into, 2 below.
    property int dragFrom: -1
    property int dropIndex: -1
    property int dropMode: -1
    // A draft is opening: an empty list means its layers are on their way.
    property bool opening: false
    // The timeline's active clip is a sound: there are no layers to draw
    // into until a frame is chosen again.
    property bool soundChosen: false

    objectName: "layerPanel"
    implicitWidth: 280
    implicitHeight: 440

    function loadBlendModes() {
        var out = []
        var table = BrushManager.getRenderBlendModelList()
        for (var i = 0; i < table.length; ++i) {
            if (table[i].id >= 0)
                out.push({ id: table[i].id, name: Shown.text(table[i].name) })
        }
        return out
    }

    function blendName(mode) {
        for (var i = 0; i < blendModes.length; ++i) {
            if (blendModes[i].id === mode)
                return blendModes[i].name
        }
        return ""
    }

    function locateCanvas() {
        if (!paintView)
            paintView = Lookup.findCanvas(panel)
    }

    function requestRefresh() {
        locateCanvas()
        refreshTimer.restart()
    }

    function entryOf(m, depth, parentVisible) {
        return {
            layer: m,
            depth: depth,
            name: m.getName(),
            isGroup: m.getIsGroup(),
            expanded: m.getIsExpanded(),
            visible: m.getIsVisible(),
            parentVisible: parentVisible,
            locked: m.getIsLock(),
            lockAlpha: m.getIsLockAlpha(),
            clipped: m.isShowMask(),
            hasMask: m.getHasMask(),
            maskActive: m.getIsMaskActive(),
            maskOpened: m.getIsMaskOpened(),
            active: m.getIsActive(),
            caption: blendName(m.getBlendType()) + "  " + Math.round(m.getAlpha() * 100) + "%"
        }
    }

    function walk(group, depth, parentVisible, out) {
        var subs = group.getSubLayerOrGroup()
        for (var i = subs.length - 1; i >= 0; --i) {
            var m = subs[i]
            var e = entryOf(m, depth, parentVisible)
            out.push(e)
            if (!e.isGroup)
                m.refreshLayerThumb()
            if (e.hasMask)
                m.refreshLayerMaskThumb()
            if (e.isGroup && e.expanded)
                walk(m, depth + 1, parentVisible && e.visible, out)
        }
    }

    function rebuild() {
        var out = []
        var root = DraftLayerManager.rootItem
        if (!soundChosen && root && root.getIsValid())
            walk(root, 0, true, out)
        rows = out
        var a = DraftLayerManager.activeItem
        if (a && a.getIsValid()) {
            if (!opacitySlider.pressed)
                activeAlpha = a.getAlpha()
            // A previewed mode is not the layer's yet: the open list keeps
            // its place under the pointer.
            if (!blendBox.down)
                activeBlend = a.getBlendType()
        }
        bgVisible = bgModel.getVisible()
        var c = bgModel.getBgColor()
        if (c.valid)
            bgColor = c
    }

    function activeLayer() {
        var a = DraftLayerManager.activeItem
        return a && a.getIsValid() ? a : null
    }

    function activate(m) {
        DraftLayerManager.setActiveLayer(m, false, false)
        requestRefresh()
    }

    // Runs one edit on a layer model and asks for the tree again.
    function edit(fn, m) {
        if (!m)
            return
        fn(m)
        requestRefresh()
    }

    function dropAt(sceneY) {
        var p = list.mapFromItem(null, 0, sceneY)
        var y = p.y + list.contentY
        var idx = list.indexAt(list.width / 2, y)
        if (idx < 0) {
            dropIndex = rows.length - 1
            dropMode = 2
            return
        }
        var item = list.itemAtIndex(idx)
        var rel = item ? (y - item.y) / item.height : 0.5
        var e = rows[idx]
        dropIndex = idx
        if (e.isGroup && (rel > 0.3 && rel < 0.7 || e.expanded && rel >= 0.5))
            dropMode = 1
        else
            dropMode = rel < 0.5 ? 0 : 2
    }

    function finishDrag() {
        var from = dragFrom
        var to = dropIndex
        var mode = dropMode
        dragFrom = -1
        dropIndex = -1
        dropMode = -1
        if (from < 0 || to < 0 || from === to || from >= rows.length || to >= rows.length)
            return
        var source = rows[from].layer
        var target = rows[to].layer
        if (mode === 1) {
            DraftLayerManager.moveLayer([source], target, target.getSubSize())
        } else {
            var parentModel = target.getParent() ? target.getParent() : DraftLayerManager.rootItem
            var at = target.getSubIndex() + (mode === 0 ? 1 : 0)
            DraftLayerManager.moveLayer([source], parentModel, at)
        }
        requestRefresh()
    }

    DraftLayerBackgrounModel { id: bgModel }

    Timer {
        id: refreshTimer
        interval: 50
        onTriggered: DraftLayerManager.getRootLayerGroupAsync()
    }

    Connections {
        target: DraftLayerManager
        function onUpdateLayerList() { panel.rebuild() }
        function onActiveItemChanged() { panel.rebuild() }
        function onLayerSelectedChanged(layer) { panel.requestRefresh() }
    }

    Connections {
        target: panel.paintView
        ignoreUnknownSignals: true
        function onUpdateLayerList(canDeleteActiveItem, scrollToActiveItem) { panel.requestRefresh() }
        function onUpdateLayerOrGroup(model) {
            if (model) {
                model.refreshLayerThumb()
                if (model.getHasMask())
                    model.refreshLayerMaskThumb()
            }
            panel.requestRefresh()
        }
        function onLoadDraftCompleted(success, error, canRescue, hasUnsavedData, canRebuild) { panel.requestRefresh() }
        function onUpdateCanvasBg(color, visible) {
            panel.bgVisible = visible
            panel.requestRefresh()
        }
    }

    Component.onCompleted: {
        blendModes = loadBlendModes()
        Qt.callLater(panel.requestRefresh)
    }
    onVisibleChanged: if (visible) requestRefresh()
    onSoundChosenChanged: {
        rebuild()
        requestRefresh()
    }

    Rectangle {
        anchors.fill: parent
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
    }

    // Presses on the panel's empty parts never reach the canvas below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 2
        spacing: KitTheme.unit * 2

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            enabled: panel.activeLayer() !== null

            KitComboBox {
                id: blendBox
                objectName: "layerBlendMode"
                Layout.fillWidth: true
                Layout.preferredHeight: KitTheme.unit * 8
                font.pixelSize: KitTheme.fontPixelSize - 1
                model: panel.blendModes
                textRole: "name"
                currentIndex: {
                    for (var i = 0; i < panel.blendModes.length; ++i) {
                        if (panel.blendModes[i].id === panel.activeBlend)
                            return i
                    }
                    return 0
                }
                // The open list previews each mode the pointer rests on; the
                // one clicked is kept as one step, and a list closed without
                // a choice puts the mode it opened with back.
                property var previewLayer: null
                property int previewStart: -1
                property bool chosen: false
                // Down from the press that opens the list until it closes;
                // the popup itself is left to be made when first shown.
                onDownChanged: {
                    if (down && !previewLayer) {
                        var m = panel.activeLayer()
                        chosen = false
                        previewLayer = m
                        previewStart = panel.activeBlend
                        if (m)
                            DraftLayerManager.setLayerBlendMode(m, panel.activeBlend, true, false)
                    } else if (!down && previewLayer) {
                        var layer = previewLayer
                        previewLayer = null
                        if (!chosen)
                            DraftLayerManager.setLayerBlendMode(layer, previewStart, false, true)
                    }
                }
                onHighlightedIndexChanged: {
                    if (previewLayer && popup.opened && highlightedIndex >= 0)
                        DraftLayerManager.setLayerBlendMode(previewLayer, panel.blendModes[highlightedIndex].id,
                                                            false, false)
                }
                onActivated: function(index) {
                    var m = previewLayer || panel.activeLayer()
                    if (!m || index < 0)
                        return
                    var mode = panel.blendModes[index].id
                    chosen = true
                    if (!previewLayer)
                        DraftLayerManager.setLayerBlendMode(m, panel.activeBlend, true, false)
                    DraftLayerManager.setLayerBlendMode(m, mode, false, true)
                    panel.activeBlend = mode
                    panel.requestRefresh()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            enabled: panel.activeLayer() !== null

            LayerGlyph {
                iconName: "opacity"
                tint: KitTheme.secondaryTextColor
            }
            KitSlider {
                id: opacitySlider
                objectName: "layerOpacitySlider"
                Layout.fillWidth: true
                from: 0
                to: 100
                stepSize: 1
                value: Math.round(panel.activeAlpha * 100)
                // A press that never moved the handle changes nothing.
                property bool movedSincePress: false
                onMoved: {
                    if (pressed)
                        movedSincePress = true
                    var m = panel.activeLayer()
                    if (m)
                        DraftLayerManager.setLayerAlpha(m, value / 100, !pressed)
                }
                onPressedChanged: {
                    var m = panel.activeLayer()
                    const moved = movedSincePress
                    movedSincePress = false
                    if (!pressed && m && moved) {
                        DraftLayerManager.setLayerAlpha(m, value / 100, true)
                        panel.activeAlpha = value / 100
                        panel.requestRefresh()
                    }
                }
            }
            Text {
                Layout.preferredWidth: KitTheme.unit * 10
                horizontalAlignment: Text.AlignRight
                text: Math.round(opacitySlider.value) + "%"
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize - 1
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: KitTheme.dividerColor
        }

        ListView {
            id: list
            objectName: "layerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.rows.length
            boundsBehavior: Flickable.StopAtBounds
            interactive: panel.dragFrom < 0
            ScrollBar.vertical: ScrollBar {}

            delegate: LayerRow {
                id: rowItem
                width: list.width
                entry: index < panel.rows.length ? panel.rows[index] : panel.blankEntry
                dropAbove: panel.dropIndex === index && panel.dropMode === 0 && panel.dragFrom !== index
                dropInto: panel.dropIndex === index && panel.dropMode === 1 && panel.dragFrom !== index
                dropBelow: panel.dropIndex === index && panel.dropMode === 2 && panel.dragFrom !== index
                opacity: panel.dragFrom === index ? 0.5 : 1.0
                onActivateRequested: panel.activate(layerModel)
                onMaskActivateRequested: panel.edit(function(m) { m.setIsMaskActive(true) }, layerModel)
                onVisibilityToggled: panel.edit(function(m) { DraftLayerManager.setLayerVisible(m, !entry.visible) }, layerModel)
                onExpandToggled: panel.edit(function(m) { m.setIsExpanded(!entry.expanded) }, layerModel)
                onRenameRequested: function(name) { panel.edit(function(m) { DraftLayerManager.setLayerName(m, name) }, layerModel) }
                onMenuRequested: function(x, y) {
                    layerMenu.target = layerModel
                    layerMenu.targetEntry = entry
                    layerMenu.targetRow = rowItem
                    layerMenu.popup(rowItem, x, y)
                }
                onDragStarted: panel.dragFrom = index
                onDragCancelled: {
                    panel.dragFrom = -1
                    panel.dropIndex = -1
                    panel.dropMode = -1
                }
                onDragMoved: function(sceneY) { panel.dropAt(sceneY) }
                onDragEnded: function(sceneY) {
                    panel.dropAt(sceneY)
                    panel.finishDrag()
                }
            }

            Text {
                objectName: "layerPanelNote"
                anchors.centerIn: parent
                width: parent.width - KitTheme.unit * 8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: list.count === 0
                text: panel.opening ? qsTr("Loading the layers…")
                    : panel.soundChosen ? qsTr("A sound is chosen on the timeline. Choose a frame to see its layers.")
                    : qsTr("No layers to show. Open a canvas to see its layers here.")
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize - 1
            }
        }

        // The canvas background: visibility, colour and paper.
        Rectangle {
            objectName: "layerBackgroundRow"
            Layout.fillWidth: true
            Layout.preferredHeight: KitTheme.unit * 10
            color: "transparent"
            border.width: 1
            border.color: KitTheme.dividerColor
            radius: KitTheme.radius

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: KitTheme.unit
                anchors.rightMargin: KitTheme.unit
                spacing: KitTheme.unit * 2

                LayerIconButton {
                    objectName: "layerBackgroundEye"
                    iconName: panel.bgVisible ? "eye" : "eye-off"
                    tip: panel.bgVisible ? qsTr("Hide background") : qsTr("Show background")
                    onClicked: {
                        bgModel.setVisible(!panel.bgVisible)
                        panel.bgVisible = bgModel.getVisible()
                    }
                }
                Rectangle {
                    objectName: "layerBackgroundColour"
                    Layout.preferredWidth: KitTheme.unit * 7
                    Layout.preferredHeight: KitTheme.unit * 7
                    radius: KitTheme.radius
                    color: panel.bgColor
                    border.width: 1
                    border.color: KitTheme.dividerColor
                    MouseArea {
                        anchors.fill: parent
                        onClicked: bgColourDialog.start()
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Background")
                    color: KitTheme.textColor
                    font.pixelSize: KitTheme.fontPixelSize - 1
                    elide: Text.ElideRight
                }
                KitButton {
                    objectName: "layerPaperButton"
                    text: qsTr("Paper")
                    implicitHeight: KitTheme.unit * 7
                    onClicked: paperPopup.open()
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: KitTheme.unit

            LayerIconButton {
                objectName: "layerAddButton"
                enabled: !panel.soundChosen
                iconName: "layer-add"
                tip: qsTr("New layer")
                onClicked: { DraftLayerManager.createLayer(); panel.requestRefresh() }
            }
            LayerIconButton {
                objectName: "layerGroupButton"
                enabled: !panel.soundChosen
                iconName: "group"
                tip: qsTr("New group")
                onClicked: { DraftLayerManager.createGroup(); panel.requestRefresh() }
            }
            LayerIconButton {
                objectName: "layerDuplicateButton"
                iconName: "duplicate"
                tip: qsTr("Duplicate")
                enabled: panel.activeLayer() !== null
                onClicked: panel.edit(function(m) { DraftLayerManager.copyLayer(m) }, panel.activeLayer())
            }
            LayerIconButton {
                objectName: "layerMergeButton"
                iconName: "merge-down"
                tip: qsTr("Merge down")
                enabled: panel.activeLayer() !== null
                onClicked: panel.edit(function(m) {
                    if (m.getIsGroup())
                        DraftLayerManager.mergeLayerGroup(m)
                    else
                        DraftLayerManager.mergeLayerDown(m)
                }, panel.activeLayer())
            }
            LayerIconButton {
                objectName: "layerClipButton"
                iconName: "clip"
                tip: qsTr("Clip to the layer below")
                enabled: panel.activeLayer() !== null
                onClicked: panel.edit(function(m) { DraftLayerManager.setLayerClipMask(m) }, panel.activeLayer())
            }
            LayerIconButton {
                objectName: "layerMaskButton"
                iconName: "mask"
                tip: qsTr("Add or remove a mask")
                enabled: panel.activeLayer() !== null
                onClicked: panel.edit(function(m) { m.setHasMask(!m.getHasMask()) }, panel.activeLayer())
            }
            LayerIconButton {
                objectName: "layerLockButton"
                iconName: panel.activeLayer() && panel.activeLayer().getIsLock() ? "unlock" : "lock"
                tip: qsTr("Lock or unlock")
                enabled: panel.activeLayer() !== null
                onClicked: panel.edit(function(m) { DraftLayerManager.setLayerLock(m, !m.getIsLock()) }, panel.activeLayer())
            }
            LayerIconButton {
                objectName: "layerDeleteButton"
                iconName: "delete"
                tip: qsTr("Delete")
                enabled: panel.activeLayer() !== null
                onClicked: panel.edit(function(m) { DraftLayerManager.removeLayer(m) }, panel.activeLayer())
            }
            LayerIconButton {
                id: moreButton
                objectName: "layerMoreButton"
                iconName: "more"
                tip: qsTr("More")
                enabled: panel.activeLayer() !== null
                onClicked: {
                    var m = panel.activeLayer()
                    for (var i = 0; i < panel.rows.length; ++i) {
                        if (panel.rows[i].layer !== m)
                            continue
                        list.positionViewAtIndex(i, ListView.Contain)
                        layerMenu.target = m
                        layerMenu.targetEntry = panel.rows[i]
                        layerMenu.targetRow = list.itemAtIndex(i)
                        layerMenu.popup(moreButton, 0, moreButton.height)
                        return
                    }
                }
            }
        }
    }

    LayerMenu {
        id: layerMenu
        onChanged: panel.requestRefresh()
    }

    LayerPaperPopup {
        id: paperPopup
        anchors.centerIn: parent
    }

    // The canvas follows the picker as it moves; the colour confirmed is
    // kept as one step, and a cancel puts the colour it opened with back.
    ColorDialog {
        id: bgColourDialog
        objectName: "layerBackgroundDialog"
        property color startColor
        title: qsTr("Background colour")
        function start() {
            startColor = panel.bgColor
            selectedColor = panel.bgColor
            open()
        }
        onSelectedColorChanged: {
            if (visible)
                bgModel.setBgColor(selectedColor)
        }
        onAccepted: {
            bgModel.submitBgColor(selectedColor)
            panel.bgColor = selectedColor
        }
        onRejected: bgModel.submitBgColor(startColor)
    }
}
