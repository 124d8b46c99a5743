import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "BrushRecents.js" as BrushRecents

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
// It reports the end of a brush file import with importReport.
Item {
    id: root
    objectName: "brushPanel"

    // message: one line for the user; details: the brushes or files that
    // failed, one per line; failed: nothing was imported.
    signal importReport(string message, string details, bool failed)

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
    property bool showSettings: false
    // What the current tool lets the person change: the brush (its list
    // and settings, flow among them), its size and its opacity.
    property bool brushAllowed: true
    property bool sizeAllowed: true
    property bool opacityAllowed: true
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
        packageId = id
        refreshBrushes()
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
            importReport(made === 1 ? qsTr("1 brush imported.") : qsTr("%1 brushes imported.").arg(made),
                         lines.join("\n"), false)
        else
            importReport(qsTr("No brush could be imported."), lines.join("\n"), true)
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
                Layout.fillWidth: true
                text: root.showSettings && root.currentBrush ? root.currentBrush.name : qsTr("Brushes")
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize
                font.bold: true
                elide: Text.ElideRight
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
                objectName: "brushPackage_" + index
                height: packageTabs.height
                leftPadding: KitTheme.unit * 3
                rightPadding: KitTheme.unit * 3
                text: modelData.isRecently ? qsTr("Recent") : modelData.name
                onClicked: root.choosePackage(modelData.id)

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
                objectName: "brushRow_" + index
                width: brushList.width
                height: KitTheme.unit * 12
                padding: KitTheme.unit
                hoverEnabled: true
                onClicked: root.selectBrush(modelData)
                Component.onCompleted: root.requestThumb(modelData)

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
                        text: row.modelData.name
                        color: row.current ? KitTheme.primaryColor : KitTheme.textColor
                        font.pixelSize: KitTheme.fontPixelSize - 1
                        elide: Text.ElideRight
                    }
                }
                background: Rectangle {
                    radius: KitTheme.radius
                    color: row.current ? KitTheme.pressedColor
                         : row.hovered ? KitTheme.hoverColor : "transparent"
                    border.width: row.current ? 1 : 0
                    border.color: KitTheme.primaryColor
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
}
