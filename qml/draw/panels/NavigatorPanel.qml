import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import orvina 1.0
import OrvKit
import "LayerLookup.js" as Lookup

// The navigator: the whole canvas in small with a frame around what the
// canvas shows. Pressing or dragging in it moves the view; the zoom and
// rotation controls turn and scale the main view. The canvas item's view
// reports keep the controls in step with zooming done elsewhere.
// paintView: the canvas item; when the draw screen leaves it unset the
// panel finds the item named "paintView" in its window.
Item {
    id: panel

    property Item paintView: null
    // The view's zoom limits, in percent, as the canvas item last reported.
    property real zoomMin: 5
    property real zoomMax: 3200
    property real zoomPercent: 100
    property int angle: 0
    // Set while the panel itself moves the sliders from a report.
    property bool syncing: false

    readonly property color navigatorBackground: KitTheme.dark ? "#303030" : "#C8CACF"

    objectName: "navigatorPanel"
    implicitWidth: 280
    implicitHeight: 280

    function locateCanvas() {
        if (!paintView)
            paintView = Lookup.findCanvas(panel)
    }

    function applyZoom(percent) {
        navigator.setScale(percent / 100)
        navigator.viewUpdate()
    }

    function applyAngle(degrees) {
        navigator.setRotate(degrees)
        navigator.viewUpdate()
    }

    Component.onCompleted: Qt.callLater(panel.locateCanvas)
    onNavigatorBackgroundChanged: navigator.setBgColor(navigatorBackground)
    onVisibleChanged: if (visible) { locateCanvas(); navigator.viewUpdate() }

    Connections {
        target: panel.paintView
        ignoreUnknownSignals: true
        function onScrollChanged(scale, angle, hratio, x, vratio, y, scaleMin, scaleMax) {
            panel.syncing = true
            if (scaleMin > 0 && scaleMax > scaleMin) {
                panel.zoomMin = scaleMin * 100
                panel.zoomMax = scaleMax * 100
            }
            panel.zoomPercent = scale * 100
            // The view reports its turn the other way round from setRotate.
            panel.angle = ((-angle % 360) + 540) % 360 - 180
            panel.syncing = false
            navigator.viewUpdate()
        }
        function onUpdateLayerOrGroup(model) { navigator.viewUpdate() }
        function onUpdateLayerList(canDeleteActiveItem, scrollToActiveItem) { navigator.viewUpdate() }
        function onUndoRedoStateChanged(canUndo, canRedo) { navigator.viewUpdate() }
        function onLoadDraftCompleted(success, error, canRescue, hasUnsavedData, canRebuild) { navigator.viewUpdate() }
        function onChangeCanvas(w, h, keepRatio, align) { navigator.viewUpdate() }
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

        OrvNavigatorView {
            id: navigator
            objectName: "navigatorView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: KitTheme.unit * 20
            Component.onCompleted: {
                setBgColor(panel.navigatorBackground)
                setOperationFrameColor(KitTheme.primaryColor)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit

            LayerGlyph {
                iconName: "zoom"
                tint: KitTheme.secondaryTextColor
            }
            KitSlider {
                id: zoomSlider
                objectName: "navigatorZoomSlider"
                Layout.fillWidth: true
                // Logarithmic, so small and large zooms get the same room.
                from: Math.log(panel.zoomMin)
                to: Math.log(panel.zoomMax)
                value: Math.log(Math.max(panel.zoomMin, Math.min(panel.zoomMax, panel.zoomPercent)))
                onMoved: {
                    if (!panel.syncing)
                        panel.applyZoom(Math.exp(value))
                }
            }
            Text {
                objectName: "navigatorZoomText"
                Layout.preferredWidth: KitTheme.unit * 12
                horizontalAlignment: Text.AlignRight
                text: Math.round(Math.exp(zoomSlider.value)) + "%"
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize - 1
            }
            LayerIconButton {
                objectName: "navigatorZoomReset"
                iconName: "reset-view"
                tip: qsTr("Actual size")
                onClicked: panel.applyZoom(100)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit

            LayerGlyph {
                iconName: "rotate"
                tint: KitTheme.secondaryTextColor
            }
            KitSlider {
                id: angleSlider
                objectName: "navigatorRotateSlider"
                Layout.fillWidth: true
                from: -180
                to: 180
                stepSize: 1
                value: panel.angle
                onMoved: {
                    if (!panel.syncing)
                        panel.applyAngle(Math.round(value))
                }
            }
            Text {
                Layout.preferredWidth: KitTheme.unit * 12
                horizontalAlignment: Text.AlignRight
                text: Math.round(angleSlider.value) + "°"
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize - 1
            }
            LayerIconButton {
                objectName: "navigatorRotateReset"
                iconName: "reset-view"
                tip: qsTr("No rotation")
                onClicked: panel.applyAngle(0)
            }
        }
    }
}
