import QtQuick
import OrvKit

// One of the program's icons, in the text colour it stands beside. The
// icon provider draws it in that colour: a grid of covers, made at once
// when a list comes, pays for no tinting effect per icon.
Item {
    id: icon

    property string name
    property color color: KitTheme.textColor

    implicitWidth: KitTheme.unit * 5
    implicitHeight: KitTheme.unit * 5

    Image {
        objectName: "homeIconImage"
        anchors.fill: parent
        // The colour as hex digits: a '#' would start the address's fragment.
        source: icon.name.length > 0 ? "image://icon/" + icon.name + "/" + icon.color.toString().substring(1) : ""
        sourceSize: Qt.size(icon.width, icon.height)
    }
}
