import QtQuick
import Qt5Compat.GraphicalEffects

// One of the program's icons, tinted to the colour of the text beside it.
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
        sourceSize: Qt.size(icon.width * 2, icon.height * 2)
        visible: false
    }
    ColorOverlay {
        anchors.fill: shape
        source: shape
        color: icon.color
    }
}
