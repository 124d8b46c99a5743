import QtQuick
import Qt5Compat.GraphicalEffects
import OrvKit

// One of the program's icons, tinted to the text colour it stands beside.
Item {
    id: icon

    property string name
    property color color: KitTheme.textColor

    implicitWidth: KitTheme.unit * 5
    implicitHeight: KitTheme.unit * 5

    Image {
        id: shape
        anchors.fill: parent
        source: icon.name.length > 0 ? "qrc:/icons/" + icon.name + ".svg" : ""
        sourceSize: Qt.size(icon.width, icon.height)
        visible: false
    }
    ColorOverlay {
        anchors.fill: shape
        source: shape
        color: icon.color
    }
}
