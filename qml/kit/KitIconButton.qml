import QtQuick
import QtQuick.Controls

// A square button showing one of the program's icons, with its meaning as
// a tooltip.
ToolButton {
    id: control

    property string iconName
    property string tip
    property real iconRotation: 0

    implicitWidth: KitTheme.unit * 8
    implicitHeight: KitTheme.unit * 8
    padding: KitTheme.unit
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 600

    contentItem: Item {
        KitIcon {
            anchors.centerIn: parent
            rotation: control.iconRotation
            name: control.iconName
            color: control.enabled ? KitTheme.textColor : KitTheme.disabledTextColor
        }
    }
    background: Rectangle {
        radius: KitTheme.radius
        color: control.down ? KitTheme.pressedColor
             : control.hovered ? KitTheme.hoverColor : "transparent"
    }
}
