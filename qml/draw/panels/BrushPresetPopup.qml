import QtQuick
import QtQuick.Controls
import OrvKit

// A popup over the window holding a brush tip or texture picker. The picker
// is made the first time the popup opens and kept for later openings.
Popup {
    id: popup

    property var brush: null
    property bool shapes: true
    // The object name of the picker's loader.
    property string pickerName: ""

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(KitTheme.unit * 80, parent.width - KitTheme.unit * 8) : KitTheme.unit * 80
    height: parent ? Math.min(KitTheme.unit * 96, parent.height - KitTheme.unit * 8) : KitTheme.unit * 96
    padding: KitTheme.unit * 2
    onAboutToShow: pickerLoader.active = true

    background: Rectangle {
        radius: KitTheme.radius
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    Loader {
        id: pickerLoader
        objectName: popup.pickerName
        anchors.fill: parent
        active: false
        sourceComponent: BrushPresetPicker {
            brush: popup.brush
            shapes: popup.shapes
            onPicked: popup.close()
        }
    }
}
