import QtQuick
import QtQuick.Controls
import OrvKit

// One colour to click: the fore and back colours and the recent colours.
// With dragText set the swatch can be dragged too, carrying that text (the
// canvas takes "fore:" and "back:" colours and fills with them).
Rectangle {
    id: swatchItem

    property color swatch: "#000000"
    property bool chosen: false
    property string tip: ""
    property string dragText: ""

    signal clicked()

    width: KitTheme.unit * 7
    height: KitTheme.unit * 7
    radius: KitTheme.radius
    color: swatch
    border.width: chosen ? 2 : 1
    border.color: chosen ? KitTheme.primaryColor : KitTheme.dividerColor

    ToolTip.visible: area.containsMouse && tip !== "" && !dragging.active
    ToolTip.text: tip
    ToolTip.delay: 600

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: ({ "text/plain": swatchItem.dragText })
    Drag.active: dragging.active

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: swatchItem.clicked()

        // Takes the press over from the click once it moves; the swatch
        // itself stays where it is.
        DragHandler {
            id: dragging
            target: null
            enabled: swatchItem.dragText !== ""
        }
    }
}
