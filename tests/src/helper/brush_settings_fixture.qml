import QtQuick
import QtQuick.Window
import orvina 1.0
import "qrc:/draw/panels"

// Hosts the program's brush-settings panel for the benchmark: opened makes
// the panel, closing releases it whole; leaf asks for the leaf-brush mode.
Window {
    id: fixture

    property bool opened: false
    property bool leaf: false
    readonly property var panel: host.item

    width: 360
    height: 720
    visible: true
    color: "#202020"

    Loader {
        id: host
        anchors.fill: parent
        active: fixture.opened
        sourceComponent: BrushSettingsView {
            brush: BrushManager.currentBrush
            leaf: fixture.leaf
        }
    }
}
