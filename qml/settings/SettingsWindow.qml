import QtQuick
import OrvKit

// Placeholder until the settings window is built.
KitWindow {
    width: 640
    height: 480
    title: qsTr("Settings")
}
