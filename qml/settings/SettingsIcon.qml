import QtQuick
import Qt5Compat.GraphicalEffects
import OrvKit

// One of the program's icons, tinted: the files are drawn in black.
Item {
    id: icon

    property string name
    property color color: KitTheme.iconColor

    implicitWidth: KitTheme.iconSize
    implicitHeight: KitTheme.iconSize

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
