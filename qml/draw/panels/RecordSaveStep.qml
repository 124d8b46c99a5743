import QtQuick

// The engine saves a recording inside its stop and holds the window while
// it encodes, so the stop waits until a frame has shown that the recording
// is being saved: one frame synchronised after begin() and swapped.
Item {
    id: step
    visible: false
    property bool saving: false
    property bool synced: false
    signal stopNow()

    function begin() {
        if (saving)
            return
        synced = false
        saving = true
        fallback.restart()
    }
    function finish() {
        if (!saving)
            return
        saving = false
        synced = false
        fallback.stop()
        stopNow()
    }
    // A recording that ended by itself needs no stop.
    function drop() {
        saving = false
        synced = false
        fallback.stop()
    }

    Connections {
        target: step.Window.window
        enabled: step.saving
        function onAfterSynchronizing() { step.synced = true }
        function onFrameSwapped() {
            if (step.synced)
                Qt.callLater(step.finish)
        }
    }
    // A window that draws no frame (hidden, minimised) still stops.
    Timer {
        id: fallback
        interval: 1000
        onTriggered: step.finish()
    }
}
