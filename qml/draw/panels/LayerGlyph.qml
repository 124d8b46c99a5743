import QtQuick
import Qt5Compat.GraphicalEffects
import OrvKit

// One of the program's icons drawn in a theme colour.
Item {
    id: glyph

    property string iconName
    property color tint: KitTheme.textColor

    implicitWidth: KitTheme.unit * 4
    implicitHeight: KitTheme.unit * 4

    Image {
        id: picture
        anchors.fill: parent
        sourceSize: Qt.size(glyph.width * 2, glyph.height * 2)
        source: glyph.iconName.length > 0 ? "qrc:/icons/" + glyph.iconName + ".svg" : ""
        visible: false
    }
    ColorOverlay {
        anchors.fill: picture
        source: picture
        color: glyph.tint
    }
}
