import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvKit

// A square button showing one of our icons, tinted for the theme, with a
// tooltip; checked draws it in the accent colour.
AbstractButton {
    id: control

    property string iconName
    property string toolTip
    property int size: KitTheme.unit * 9
    // A button along the window's top shows its tooltip under it: above,
    // the window's edge would cut it off.
    property bool tipBelow: false

    implicitWidth: size
    implicitHeight: size
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    ToolTip {
        objectName: "drawButtonTip"
        visible: control.hovered && control.toolTip.length > 0
        delay: 600
        text: control.toolTip
        y: control.tipBelow ? control.height + KitTheme.unit : -implicitHeight - KitTheme.unit
    }

    background: Rectangle {
        radius: KitTheme.radius
        color: control.checked ? Qt.rgba(KitTheme.primaryColor.r, KitTheme.primaryColor.g, KitTheme.primaryColor.b, 0.25)
             : control.down ? KitTheme.pressedColor
             : control.hovered ? KitTheme.hoverColor : "transparent"
        border.width: control.checked ? 1 : 0
        border.color: KitTheme.primaryColor
    }

    contentItem: Item {
        Image {
            id: glyph
            anchors.centerIn: parent
            width: KitTheme.unit * 6
            height: width
            sourceSize: Qt.size(width * 2, height * 2)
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
