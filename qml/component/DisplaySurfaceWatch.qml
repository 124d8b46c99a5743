import QtQuick
import QtQuick.Window
import orvina 1.0

// The monitor under the window decides the colours the canvas is drawn in:
// when the displays change or the window moves to another one, the
// display's profile is read again once things have settled (100 ms).
Item {
    id: watch

    property Window host: null
    // Counts the display profile's changes; colour swatches bound to it
    // repaint when it moves.
    property int colorSpaceVersion: 0

    Timer {
        id: settle
        interval: 100
        onTriggered: {
            if (watch.host !== null)
                DraftEngineManager.refreshDisplaySurface(watch.host)
        }
    }

    Connections {
        target: DraftEngineManager
        function onDisplayConfigurationChanged() { settle.restart() }
        function onSurfaceProfileRevisionChanged() { watch.colorSpaceVersion += 1 }
    }

    Connections {
        target: watch.host
        function onScreenChanged() { settle.restart() }
    }
}
