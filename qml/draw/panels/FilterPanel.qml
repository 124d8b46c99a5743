import QtQuick
import OrvKit

// Placeholder until the panel is built.
Item {
    implicitWidth: 280
    implicitHeight: 200
}
