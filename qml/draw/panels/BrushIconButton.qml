import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvKit

// A square button showing one of the program's icons, tinted for the theme,
// with its meaning as a tooltip.
ToolButton {
    id: control

    property string iconName: ""
    property string tip: ""

    implicitWidth: KitTheme.unit * 8
    implicitHeight: KitTheme.unit * 8
    padding: KitTheme.unit
    hoverEnabled: true
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 600

    contentItem: Item {
        Image {
            id: glyph
            anchors.centerIn: parent
            width: KitTheme.unit * 5
            height: KitTheme.unit * 5
            sourceSize: Qt.size(width * 2, height * 2)
            source: control.iconName === "" ? "" : "qrc:/icons/" + control.iconName + ".svg"
            visible: false
        }
        ColorOverlay {
            anchors.fill: glyph
            source: glyph
            color: !control.enabled ? KitTheme.disabledTextColor
                 : control.checked ? KitTheme.primaryColor : KitTheme.textColor
        }
    }

    background: Rectangle {
        radius: KitTheme.radius
        color: control.down ? KitTheme.pressedColor
             : control.hovered ? KitTheme.hoverColor : "transparent"
    }
}
