import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvKit

// A small square button with one of the program's icons, tinted for the
// theme; used by the layer, navigator, reference and filter panels.
AbstractButton {
    id: control

    property string iconName
    property string tip
    property int iconSize: 18

    implicitWidth: KitTheme.unit * 7
    implicitHeight: KitTheme.unit * 7
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 600

    background: Rectangle {
        radius: KitTheme.radius
        color: control.checked ? KitTheme.pressedColor
             : control.down ? KitTheme.pressedColor
             : control.hovered ? KitTheme.hoverColor : "transparent"
        border.width: control.checked ? 1 : 0
        border.color: KitTheme.primaryColor
    }

    contentItem: Item {
        Image {
            id: glyph
            anchors.centerIn: parent
            width: control.iconSize
            height: control.iconSize
            sourceSize: Qt.size(control.iconSize * 2, control.iconSize * 2)
            source: control.iconName.length > 0 ? "qrc:/icons/" + control.iconName + ".svg" : ""
            visible: false
        }
        ColorOverlay {
            anchors.fill: glyph
            source: glyph
            color: !control.enabled ? KitTheme.disabledTextColor
                 : control.checked ? KitTheme.primaryColor : KitTheme.textColor
        }
    }
}
