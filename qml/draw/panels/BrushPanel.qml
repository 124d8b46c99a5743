import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "BrushRecents.js" as BrushRecents
import "qrc:/js/Shown.js" as Shown

// The brushes: packages as tabs (recently used first), the brushes of the
// chosen package as rows with their stroke, the size and opacity of the
// current brush always at hand, and the brush's own settings on request.
//
// The draw screen may set:
//   brushType  the library's brush kind the panel lists and sizes
//              (1 pen, 2 eraser, 3 smudge), following the tool;
//   paintView  the canvas item: finished strokes move their brush to the
//              front of the recently used ones;
//   leaf       the brushes are leaf brushes: their settings show only the
//              basic page.
// The painter manages the library here too: new packages and brushes,
// renaming, deleting, reordering by dragging rows and package tabs,
// moving brushes between packages (drag onto a tab, or the row's menu) and
// exporting chosen brushes to one brush file. It reports the end of a
// brush file import or export with report.
Item {
    id: root
    objectName: "brushPanel"

    // message: one line for the user; details: the brushes or files that
    // failed, one per line; failed: nothing was imported.
    signal report(string message, string details, bool failed)

    property int brushType: 1
    property Item paintView: null
    property bool leaf: false

    readonly property bool ready: BrushManager.isInitBrushCompleted
    // Asked only once the library has loaded: before, the question would
    // wait for the whole load.
    readonly property var currentBrush: ready ? BrushManager.currentBrush : null
    property var packages: []
    property string packageId: ""
    readonly property var currentPackage: {
        for (let i = 0; i < packages.length; ++i) {
            if (packages[i].id === packageId)
                return packages[i]
        }
        return null
    }
    property var brushes: []
    property var recentIds: BrushRecents.ids(brushType)
    // Brushes ticked with Ctrl and a click, by id: what the row menu's
    // export, move and delete take when the row is among them.
    property var chosenIds: []
    readonly property bool leafKind: brushType === 4 || brushType === 5
    property bool showSettings: false
    // What the current tool lets the person change: the brush (its list
    // and settings, flow among them), its size and its opacity.
    property bool brushAllowed: true
    property bool sizeAllowed: true
    property bool opacityAllowed: true
    // The brush row or package tab being dragged, while its button is down.
    property Item draggedRow: null
    // Bumped when the engine changed the current brush behind its
    // properties; the sliders read it again.
    property int revision: 0
    // Set from the start of an import this panel asked for to its end, with
    // where the library's error and brush lists stood when it began.
    property bool importing: false
    property int errorsBefore: 0
    property int importTicket: 0
    property int idsBefore: 0

    // The size slider runs along a square curve: fine steps where small
    // brushes need them, the whole range still in one drag.
    readonly property real minSize: 1
    readonly property real maxSize: currentBrush
                                    ? (revision, currentBrush.spacing, BrushManager.getMaxWidth1(currentBrush, brushType))
                                    : 0
    readonly property real brushSize: currentBrush
                                      ? (revision, currentBrush.width, currentBrush.bruWScale, currentBrush.spacing,
                                         BrushManager.getWidth1(currentBrush, false, brushType))
                                      : 0

    implicitWidth: 280
    implicitHeight: 420

    function sizeToPosition(size) {
        if (maxSize <= minSize)
            return 0
        const t = Math.max(0, Math.min(1, (size - minSize) / (maxSize - minSize)))
        return Math.sqrt(t)
    }

    function positionToSize(position) {
        return minSize + (maxSize - minSize) * position * position
    }

    function reload() {
        if (!ready) {
            packages = []
            brushes = []
            return
        }
        const list = [recentPackage]
        const own = BrushManager.getPackageListByType(brushType)
        for (let i = 0; i < own.length; ++i)
            list.push(own[i])
        packages = list
        let keep = list.some(p => p.id === packageId)
        if (!keep && currentBrush) {
            const home = BrushManager.getBrushPackageOfBrush(currentBrush.id)
            if (home && list.some(p => p.id === home.id)) {
                packageId = home.id
                keep = true
            }
        }
        if (!keep)
            packageId = list.length > 1 ? list[1].id : recentPackage.id
        refreshBrushes()
        const at = list.findIndex(p => p.id === packageId)
        if (at >= 0)
            packageTabs.positionViewAtIndex(at, ListView.Contain)
    }

    function refreshBrushes() {
        const pkg = currentPackage
        if (!ready || !pkg) {
            brushes = []
            return
        }
        brushes = pkg.isRecently ? BrushManager.getBrushes(recentIds, brushType) : pkg.getBrushList(brushType)
    }

    function choosePackage(id) {
        if (id !== packageId)
            chosenIds = []
        packageId = id
        refreshBrushes()
    }

    function showPackage(id) {
        reload()
        choosePackage(id)
        const at = packages.findIndex(p => p.id === id)
        if (at >= 0)
            packageTabs.positionViewAtIndex(at, ListView.Contain)
    }

    function toggleChosen(brushId) {
        const list = chosenIds.slice()
        const at = list.indexOf(brushId)
        if (at >= 0)
            list.splice(at, 1)
        else
            list.push(brushId)
        chosenIds = list
    }

    // The brushes an action on a row takes: the ticked ones when the row is
    // among them, else the row's own.
    function brushesFor(brush) {
        if (!brush)
            return []
        if (chosenIds.indexOf(brush.id) < 0)
            return [brush]
        return brushes.filter(b => chosenIds.indexOf(b.id) >= 0)
    }

    // Packages a brush can go to: the painter's own, of the panel's kind.
    function ownPackages() {
        return packages.filter(p => !p.isRecently && !p.buildIn)
    }

    function newPackage(name) {
        const pkg = BrushManager.createNewPkg(name, leafKind)
        if (pkg)
            showPackage(pkg.id)
        else
            report(qsTr("The package could not be made."), "", true)
    }

    // A copy of the brush in use, in the package shown (the brush's own
    // package when the shown one is the recent list or a built-in one).
    function newBrushFromCurrent(name) {
        let target = currentPackage
        if (!target || target.isRecently || target.buildIn) {
            const own = ownPackages()
            target = own.length > 0 ? own[0] : BrushManager.createNewPkg(qsTr("My brushes"), leafKind)
        }
        const made = target ? BrushManager.createNewBrush(currentBrush, target, name, "") : null
        if (!made) {
            report(qsTr("The brush could not be made."), "", true)
            return
        }
        showPackage(target.id)
        selectBrush(made)
    }

    function deleteBrushes(list) {
        if (list.length === 0)
            return
        // The brush in use gives way to a neighbour that stays.
        if (currentBrush && list.some(b => b.id === currentBrush.id)) {
            const rest = brushes.filter(b => !list.some(d => d.id === b.id))
            if (rest.length > 0)
                selectBrush(rest[0])
        }
        const ids = list.map(b => b.id)
        if (!BrushManager.deleteBrushList(list)) {
            report(qsTr("Built-in brushes cannot be deleted."), "", true)
            return
        }
        chosenIds = chosenIds.filter(id => ids.indexOf(id) < 0)
        reload()
    }

    function deletePackage(pkg) {
        if (!pkg || pkg.isRecently)
            return
        if (currentBrush && currentPackage && currentPackage.id === pkg.id) {
            const rest = packages.filter(p => !p.isRecently && p.id !== pkg.id)
            for (let i = 0; i < rest.length; ++i) {
                const list = rest[i].getBrushList(brushType)
                if (list.length > 0) {
                    selectBrush(list[0])
                    break
                }
            }
        }
        packageId = ""
        if (!BrushManager.deletePkg(pkg))
            report(qsTr("Built-in packages cannot be deleted."), "", true)
        reload()
    }

    function moveBrushesTo(list, pkg) {
        if (!pkg || list.length === 0)
            return
        let moved = 0
        for (let i = 0; i < list.length; ++i)
            moved += BrushManager.moveBrush(list[i], pkg) ? 1 : 0
        chosenIds = []
        refreshBrushes()
        if (moved < list.length)
            report(qsTr("Some brushes could not be moved."), "", true)
    }

    // A row dropped on another: before it, or after it when dropped on its
    // lower half.
    function reorder(brush, target, after) {
        if (!brush || !target || brush.id === target.id)
            return
        const others = brushesFor(brush).filter(b => b.id !== brush.id && b.id !== target.id)
        BrushManager.moveBrush(brush, target, after, others)
        refreshBrushes()
    }

    function dropRow(brush, scenePoint) {
        const onTabs = packageTabs.mapFromItem(null, scenePoint.x, scenePoint.y)
        if (packageTabs.contains(onTabs)) {
            const at = packageTabs.indexAt(onTabs.x + packageTabs.contentX, onTabs.y + packageTabs.contentY)
            const pkg = at >= 0 ? packages[at] : null
            if (pkg && !pkg.isRecently && pkg.id !== packageId)
                moveBrushesTo(brushesFor(brush), pkg)
            return
        }
        if (currentPackage && currentPackage.isRecently)
            return
        const onList = brushList.mapFromItem(null, scenePoint.x, scenePoint.y)
        if (!brushList.contains(onList))
            return
        const y = onList.y + brushList.contentY
        const at = brushList.indexAt(onList.x + brushList.contentX, y)
        const row = at >= 0 ? brushList.itemAtIndex(at) : null
        if (row)
            reorder(brush, brushes[at], y - row.y > row.height / 2)
    }

    // A package tab dropped on another takes that tab's place; the recent
    // list keeps the first place.
    function dropTab(pkg, scenePoint) {
        const onTabs = packageTabs.mapFromItem(null, scenePoint.x, scenePoint.y)
        if (!pkg || pkg.isRecently || !packageTabs.contains(onTabs))
            return
        const at = packageTabs.indexAt(onTabs.x + packageTabs.contentX, onTabs.y + packageTabs.contentY)
        const target = at >= 0 ? packages[at] : null
        if (!target || target.isRecently || target.id === pkg.id)
            return
        if (!BrushManager.moveBrushPkg(pkg, target))
            report(qsTr("The package could not be moved."), "", true)
        reload()
    }

    function exportBrushes(list, path) {
        const done = list.length > 0 && BrushManager.exportUserBrushes(list, path)
        if (done)
            report(list.length === 1 ? qsTr("1 brush exported.") : qsTr("%1 brushes exported.").arg(list.length),
                   "", false)
        else
            report(qsTr("The brushes could not be exported."), "", true)
    }

    function askExport(list, name) {
        exportDialog.brushesToSave = list
        exportDialog.fileName = name + "." + exportDialog.defaultSuffix
        exportDialog.open()
    }

    // A brush chosen from the recent list keeps its row until the list is
    // opened again, so the rows never move under the pointer.
    function remember(brushId, refresh) {
        recentIds = BrushRecents.remember(brushType, brushId)
        if (refresh && currentPackage && currentPackage.isRecently)
            refreshBrushes()
    }

    function selectBrush(brush) {
        if (!brush)
            return
        BrushManager.setCurrentBrush(brush)
        BrushManager.setLastBrushId(brushType, brush.id)
        remember(brush.id, false)
    }

    function importBrushFiles(urls) {
        const paths = []
        for (let i = 0; i < urls.length; ++i)
            paths.push(KitFiles.localPath(urls[i]))
        importBrushPaths(paths)
    }

    // Files dropped on the canvas come as paths.
    function importBrushPaths(paths) {
        if (paths.length === 0 || importing)
            return
        importing = true
        errorsBefore = BrushManager.errors.length
        idsBefore = BrushManager.brushIds.length
        importTicket = BrushManager.importBrushesSync(paths)
    }

    function finishImport(success) {
        importing = false
        const errors = BrushManager.errors
        const lines = []
        for (let i = errorsBefore; i < errors.length; ++i)
            lines.push(errors[i].name + ": " + errors[i].message)
        const ids = BrushManager.brushIds
        reload()
        // Shows the package that received the first new brush.
        if (ids.length > idsBefore) {
            const home = BrushManager.getBrushPackageOfBrush(ids[idsBefore])
            if (home) {
                choosePackage(home.id)
                const at = packages.findIndex(p => p.id === home.id)
                if (at >= 0)
                    packageTabs.positionViewAtIndex(at, ListView.Contain)
            }
        }
        const made = ids.length - idsBefore
        if (made > 0)
            report(made === 1 ? qsTr("1 brush imported.") : qsTr("%1 brushes imported.").arg(made),
                         lines.join("\n"), false)
        else
            report(qsTr("No brush could be imported."), lines.join("\n"), true)
    }

    function requestThumb(brush) {
        if (brush)
            brush.updateThumb(brushType, KitTheme.textColor, KitTheme.secondaryTextColor)
    }

    // Another kind of brush: the package of its brush in use is shown.
    onBrushTypeChanged: {
        recentIds = BrushRecents.ids(brushType)
        packageId = ""
        reload()
    }
    onReadyChanged: reload()
    Component.onCompleted: {
        if (ready)
            reload()
        else
            BrushManager.initBrushDataAsync()
    }

    BrushRecentlyPackage {
        id: recentPackage
    }

    Connections {
        target: BrushManager
        function onBrushInfoChanged() { root.revision++ }
        // A swap with the dual brush changes the brush behind its model:
        // the title and the rows read it again.
        function onMainAndassistBrushChanged() {
            root.revision++
            root.refreshBrushes()
        }
        function onPackageRemoved(packageId) { root.reload() }
        function onBrushPositionChanged(brushId) {
            const own = BrushManager.getBrushPackageOfBrush(brushId)
            if (own)
                root.choosePackage(own.id)
            root.reload()
        }
        function onImportFinish(success, ticket) {
            if (root.importing && ticket === root.importTicket)
                root.finishImport(success)
            else
                root.reload()
        }
        function onUpdateBrushThumb(brushId) {
            for (let i = 0; i < root.brushes.length; ++i) {
                if (root.brushes[i].id === brushId)
                    root.requestThumb(root.brushes[i])
            }
        }
    }

    Connections {
        target: PaintCommonManager
        // Strokes can only be drawn once a canvas exists.
        function onDraftLoadCompleted() {
            for (let i = 0; i < root.brushes.length; ++i)
                root.requestThumb(root.brushes[i])
        }
    }

    Connections {
        target: root.paintView
        ignoreUnknownSignals: true
        // The stroke was drawn with the tool the panel follows.
        function onDrawLineEnd(brushId) {
            root.remember(brushId, true)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 2
        spacing: KitTheme.unit * 2

        RowLayout {
            Layout.fillWidth: true
            enabled: root.brushAllowed
            spacing: KitTheme.unit

            Text {
                objectName: "brushPanelTitle"
                Layout.fillWidth: true
                text: root.showSettings && root.currentBrush ? (root.revision, Shown.text(root.currentBrush.name)) : qsTr("Brushes")
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize
                font.bold: true
                elide: Text.ElideRight
            }

            BrushIconButton {
                objectName: "brushNewPackageButton"
                iconName: "folder-new"
                tip: qsTr("New package")
                visible: !root.showSettings
                enabled: root.ready
                onClicked: libraryDialog.askName(qsTr("New package"), qsTr("My brushes"), qsTr("Create"),
                                                 name => root.newPackage(name))
            }

            BrushIconButton {
                objectName: "brushNewButton"
                iconName: "duplicate"
                tip: qsTr("New brush from this one")
                visible: !root.showSettings
                enabled: root.currentBrush !== null
                onClicked: libraryDialog.askName(qsTr("New brush"), qsTr("%1 copy").arg(root.currentBrush.name),
                                                 qsTr("Create"), name => root.newBrushFromCurrent(name),
                                                 root.currentBrush.maskTexPath)
            }

            BrushIconButton {
                objectName: "brushImportButton"
                iconName: "import"
                tip: qsTr("Import brushes")
                visible: !root.showSettings
                enabled: root.ready && !root.importing
                onClicked: brushImportDialog.open()
            }

            BrushIconButton {
                objectName: "brushSettingsButton"
                iconName: "brush-settings"
                tip: qsTr("Brush settings")
                checkable: true
                checked: root.showSettings
                enabled: root.currentBrush !== null
                onClicked: root.showSettings = !root.showSettings
            }
        }

        ListView {
            id: packageTabs
            objectName: "brushPackageTabs"
            enabled: root.brushAllowed
            Layout.fillWidth: true
            Layout.preferredHeight: KitTheme.unit * 7
            visible: !root.showSettings
            orientation: ListView.Horizontal
            spacing: KitTheme.unit
            clip: true
            model: root.packages
            boundsBehavior: Flickable.StopAtBounds

            delegate: ItemDelegate {
                id: tab
                required property var modelData
                required property int index
                readonly property bool chosen: modelData.id === root.packageId
                readonly property bool dragging: tabMouse.drag.active
                objectName: "brushPackage_" + index
                height: packageTabs.height
                leftPadding: KitTheme.unit * 3
                rightPadding: KitTheme.unit * 3
                text: modelData.isRecently ? qsTr("Recent") : Shown.text(modelData.name)

                // A click chooses the package; a drag onto another tab moves
                // it there. The drag is the tab's own: the tabs do not scroll
                // under it.
                MouseArea {
                    id: tabMouse
                    anchors.fill: parent
                    preventStealing: true
                    drag.target: tab.modelData.isRecently ? null : rowGhost
                    drag.threshold: KitTheme.unit * 2
                    onPressed: {
                        const at = tab.mapToItem(root, 0, 0)
                        rowGhost.x = at.x
                        rowGhost.y = at.y + (tab.height - rowGhost.height) / 2
                        rowGhost.width = tab.width
                        rowGhost.text = tab.text
                        root.draggedRow = tab
                    }
                    onReleased: {
                        const dragged = drag.active
                        root.draggedRow = null
                        if (!dragged)
                            return
                        const centre = rowGhost.mapToItem(null, rowGhost.width / 2, rowGhost.height / 2)
                        root.dropTab(tab.modelData, centre)
                    }
                    onCanceled: root.draggedRow = null
                    onClicked: root.choosePackage(tab.modelData.id)
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: (point) => {
                        if (tab.modelData.isRecently)
                            return
                        packageMenu.target = tab.modelData
                        const at = tab.mapToItem(root, point.position.x, point.position.y)
                        packageMenu.popup(root, at.x, at.y)
                    }
                }

                contentItem: Text {
                    text: tab.text
                    color: tab.chosen ? KitTheme.textColor : KitTheme.secondaryTextColor
                    font.pixelSize: KitTheme.fontPixelSize - 1
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: KitTheme.radius
                    color: tab.chosen ? KitTheme.pressedColor
                         : tab.hovered ? KitTheme.hoverColor : "transparent"
                }
            }
        }

        ListView {
            id: brushList
            objectName: "brushList"
            enabled: root.brushAllowed
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.showSettings
            clip: true
            spacing: KitTheme.unit
            model: root.brushes
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                readonly property bool current: root.currentBrush !== null && root.currentBrush.id === modelData.id
                readonly property bool ticked: root.chosenIds.indexOf(modelData.id) >= 0
                readonly property bool dragging: rowMouse.drag.active
                objectName: "brushRow_" + index
                width: brushList.width
                height: KitTheme.unit * 12
                padding: KitTheme.unit
                hoverEnabled: true
                Component.onCompleted: root.requestThumb(modelData)

                // Clicks, Ctrl-clicks, the menu and the drag that reorders or
                // moves the brush, over the whole row.
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    drag.target: rowGhost
                    drag.threshold: KitTheme.unit * 2
                    onPressed: (mouse) => {
                        if (mouse.button !== Qt.LeftButton)
                            return
                        const at = row.mapToItem(root, 0, 0)
                        rowGhost.x = at.x
                        rowGhost.y = at.y + (row.height - rowGhost.height) / 2
                        rowGhost.width = row.width
                        rowGhost.text = row.modelData.name
                        root.draggedRow = row
                    }
                    onReleased: (mouse) => {
                        const dragged = drag.active
                        root.draggedRow = null
                        if (!dragged)
                            return
                        const centre = rowGhost.mapToItem(null, rowGhost.width / 2, rowGhost.height / 2)
                        root.dropRow(row.modelData, centre)
                    }
                    onCanceled: root.draggedRow = null
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton) {
                            brushMenu.target = row.modelData
                            const at = row.mapToItem(root, mouse.x, mouse.y)
                            brushMenu.popup(root, at.x, at.y)
                        } else if (mouse.modifiers & Qt.ControlModifier) {
                            root.toggleChosen(row.modelData.id)
                        } else {
                            root.selectBrush(row.modelData)
                        }
                    }
                }

                contentItem: Item {
                    ImageItem {
                        id: thumb
                        objectName: "brushRowThumb"
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        width: parent.width * 0.55
                        preserveAspectFit: true
                        source: row.modelData.thumb
                    }
                    Text {
                        anchors.left: thumb.right
                        anchors.leftMargin: KitTheme.unit * 2
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: Shown.text(row.modelData.name)
                        color: row.current ? KitTheme.primaryColor : KitTheme.textColor
                        font.pixelSize: KitTheme.fontPixelSize - 1
                        elide: Text.ElideRight
                    }
                }
                background: Rectangle {
                    radius: KitTheme.radius
                    color: row.current || row.ticked ? KitTheme.pressedColor
                         : row.hovered ? KitTheme.hoverColor : "transparent"
                    border.width: row.current ? 1 : row.ticked ? 2 : 0
                    border.color: row.current ? KitTheme.primaryColor : KitTheme.secondaryTextColor
                }
            }

            Text {
                anchors.centerIn: parent
                width: parent.width - KitTheme.unit * 8
                visible: brushList.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: KitTheme.secondaryTextColor
                font.pixelSize: KitTheme.fontPixelSize - 1
                text: !root.ready ? qsTr("Loading brushes…")
                      : root.currentPackage && root.currentPackage.isRecently
                        ? qsTr("Brushes you use appear here.") : qsTr("This package has no brushes.")
            }

            BusyIndicator {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -KitTheme.unit * 8
                width: KitTheme.unit * 8
                height: KitTheme.unit * 8
                running: !root.ready
                visible: running
            }
        }

        // Made when a person opens the settings and let go when they close.
        Loader {
            id: settings
            objectName: "brushSettingsLoader"
            enabled: root.brushAllowed
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.showSettings
            visible: active
            sourceComponent: BrushSettingsView {
                objectName: "brushSettingsView"
                brush: root.currentBrush
                brushType: root.brushType
                leaf: root.leaf
            }
        }

        BrushSlider {
            id: sizeSlider
            objectName: "brushSizeSlider"
            Layout.fillWidth: true
            text: qsTr("Size")
            enabled: root.sizeAllowed && root.currentBrush !== null && root.maxSize > root.minSize
            value: root.sizeToPosition(root.brushSize)
            format: function (v) { return root.brushSize.toFixed(root.brushSize < 10 ? 1 : 0) + " px" }
            onMoved: (position) => BrushManager.setBrushWidth(root.currentBrush, root.positionToSize(position),
                                                               root.brushType, false)
            // The canvas shows the brush's size while the slider is held.
            onPressedChanged: DraftPaintManager.setPreviewBrushCursor(pressed, false)
        }

        BrushSlider {
            objectName: "brushOpacitySlider"
            Layout.fillWidth: true
            text: qsTr("Opacity")
            enabled: root.opacityAllowed && root.currentBrush !== null
            value: root.currentBrush ? (root.revision, root.currentBrush.alpha) : 0
            onMoved: (v) => BrushManager.setBrushDiffParamValue(root.currentBrush, v, root.brushType, 2)
        }
    }

    KitFileDialog {
        id: brushImportDialog
        objectName: "brushImportDialog"
        title: qsTr("Import brushes")
        fileMode: KitFileDialog.OpenFiles
        acceptLabel: qsTr("Import")
        nameFilters: [qsTr("Brush files (*.abr *.bru *.lbru)"),
                      qsTr("Photoshop brushes (*.abr)")]
        onAccepted: root.importBrushFiles(selectedFiles)
    }

    KitFileDialog {
        id: exportDialog
        objectName: "brushExportDialog"
        property var brushesToSave: []
        title: qsTr("Export brushes")
        fileMode: KitFileDialog.SaveFile
        acceptLabel: qsTr("Export")
        defaultSuffix: root.leafKind ? "lbru" : "bru"
        nameFilters: root.leafKind ? [qsTr("Leaf brush files (*.lbru)")] : [qsTr("Brush files (*.bru)")]
        onAccepted: {
            const list = brushesToSave
            brushesToSave = []
            root.exportBrushes(list, KitFiles.localPath(selectedFile))
        }
        onRejected: brushesToSave = []
    }

    BrushLibraryDialog {
        id: libraryDialog
    }

    BrushKeyDialog {
        id: brushKeyDialog
    }

    // The row or tab being dragged, following the pointer.
    Rectangle {
        id: rowGhost
        objectName: "brushRowGhost"
        property string text
        visible: root.draggedRow !== null && root.draggedRow.dragging
        z: 10
        height: KitTheme.unit * 8
        radius: KitTheme.radius
        opacity: 0.85
        color: KitTheme.pressedColor
        border.width: 1
        border.color: KitTheme.primaryColor
        Text {
            anchors.fill: parent
            anchors.leftMargin: KitTheme.unit * 2
            verticalAlignment: Text.AlignVCenter
            text: rowGhost.text
            color: KitTheme.textColor
            font.pixelSize: KitTheme.fontPixelSize - 1
            elide: Text.ElideRight
        }
    }

    Menu {
        id: brushMenu
        objectName: "brushMenu"
        property var target: null
        readonly property var targets: target ? root.brushesFor(target) : []
        readonly property bool builtIn: targets.some(b => b.buildIn)

        MenuItem {
            objectName: "brushMenuRename"
            text: qsTr("Rename…")
            enabled: brushMenu.target !== null && !brushMenu.target.buildIn
            onTriggered: {
                const brush = brushMenu.target
                libraryDialog.askName(qsTr("Rename brush"), brush.name, qsTr("Rename"), name => {
                    brush.name = name
                    root.refreshBrushes()
                })
            }
        }
        // One entry per package the brush can go to, after the rename.
        Instantiator {
            model: brushMenu.target ? root.ownPackages().filter(p => p.id !== root.packageId) : []
            delegate: MenuItem {
                required property var modelData
                required property int index
                objectName: "brushMenuMoveTo_" + index
                text: qsTr("Move to “%1”").arg(Shown.text(modelData.name))
                onTriggered: root.moveBrushesTo(brushMenu.targets, modelData)
            }
            onObjectAdded: (index, object) => brushMenu.insertItem(1 + index, object)
            onObjectRemoved: (index, object) => brushMenu.removeItem(object)
        }
        MenuItem {
            objectName: "brushMenuShortcut"
            text: qsTr("Set shortcut…")
            enabled: brushMenu.target !== null
            onTriggered: brushKeyDialog.ask(brushMenu.target, root.brushType)
        }
        MenuItem {
            objectName: "brushMenuExport"
            text: brushMenu.targets.length > 1 ? qsTr("Export %1 brushes…").arg(brushMenu.targets.length)
                                                : qsTr("Export…")
            enabled: brushMenu.targets.length > 0
            onTriggered: root.askExport(brushMenu.targets, brushMenu.target.name)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "brushMenuDelete"
            text: brushMenu.targets.length > 1 ? qsTr("Delete %1 brushes…").arg(brushMenu.targets.length)
                                                : qsTr("Delete…")
            enabled: brushMenu.targets.length > 0 && !brushMenu.builtIn
            onTriggered: {
                const list = brushMenu.targets
                libraryDialog.confirm(qsTr("Delete brushes"),
                                      list.length === 1 ? qsTr("Delete the brush \"%1\"? This cannot be undone.").arg(list[0].name)
                                                        : qsTr("Delete %1 brushes? This cannot be undone.").arg(list.length),
                                      qsTr("Delete"), () => root.deleteBrushes(list))
            }
        }
    }

    Menu {
        id: packageMenu
        objectName: "brushPackageMenu"
        property var target: null

        MenuItem {
            objectName: "brushPackageMenuRename"
            text: qsTr("Rename…")
            enabled: packageMenu.target !== null && !packageMenu.target.buildIn
            onTriggered: {
                const pkg = packageMenu.target
                libraryDialog.askName(qsTr("Rename package"), pkg.name, qsTr("Rename"), name => {
                    pkg.name = name
                    root.reload()
                })
            }
        }
        MenuItem {
            objectName: "brushPackageMenuExport"
            text: qsTr("Export package…")
            enabled: packageMenu.target !== null
            onTriggered: {
                const pkg = packageMenu.target
                root.askExport(pkg.getBrushList(root.brushType), pkg.name)
            }
        }
        MenuSeparator {}
        MenuItem {
            objectName: "brushPackageMenuDelete"
            text: qsTr("Delete package…")
            enabled: packageMenu.target !== null && !packageMenu.target.buildIn
            onTriggered: {
                const pkg = packageMenu.target
                libraryDialog.confirm(qsTr("Delete package"),
                                      qsTr("Delete the package \"%1\" and all its brushes? This cannot be undone.").arg(pkg.name),
                                      qsTr("Delete"), () => root.deletePackage(pkg))
            }
        }
    }
}
