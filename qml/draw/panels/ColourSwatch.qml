import QtQuick
import QtQuick.Controls
import OrvKit

// One colour to click: the fore and back colours and the recent colours.
Rectangle {
    id: swatchItem

    property color swatch: "#000000"
    property bool chosen: false
    property string tip: ""

    signal clicked()

    width: KitTheme.unit * 7
    height: KitTheme.unit * 7
    radius: KitTheme.radius
    color: swatch
    border.width: chosen ? 2 : 1
    border.color: chosen ? KitTheme.primaryColor : KitTheme.dividerColor

    ToolTip.visible: area.containsMouse && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 600

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: swatchItem.clicked()
    }
}
