import QtQuick

// The frameless options of a KitWindow (its framelessHelper).
QtObject {
    // The window draws its own title bar, moves and resizes itself.
    property bool useQtFrameless: true
    // The window fades in when it first shows.
    property bool startupOpacityEnabled: true
    // Dragging the title bar of a maximised window restores it first.
    property bool dragToRestoreEnabled: true
}
