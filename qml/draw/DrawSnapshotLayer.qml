import QtQuick
import orvina 1.0

// The still picture of the window the engine draws while the colour picker
// is held down, with its loupe; it lies over the whole window and takes no
// input, so the held pointer still reaches the canvas.
Item {
    id: layer
    objectName: "snapshotLayer"
    visible: false

    OrvWinSnapshotView {
        objectName: "winSnapshot"
        anchors.fill: parent
        visible: layer.visible
    }
}
