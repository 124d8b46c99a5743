import QtQuick
import QtQuick.Controls

// A number field with its step buttons, in the theme's colours whatever the
// style; typed numbers are taken on Enter or when the field loses the keys.
SpinBox {
    id: control
    implicitWidth: KitTheme.unit * 28
    implicitHeight: KitTheme.controlHeight
    editable: true
    font.pixelSize: KitTheme.fontPixelSize
    // The step buttons stay narrow so that even a small box shows four digits.
    padding: KitTheme.unit
    leftPadding: down.indicator.width + KitTheme.unit
    rightPadding: up.indicator.width + KitTheme.unit

    contentItem: TextInput {
        z: 2
        text: control.displayText
        font: control.font
        color: control.enabled ? KitTheme.textColor : KitTheme.disabledTextColor
        selectionColor: KitTheme.selectionColor
        selectedTextColor: KitTheme.textColor
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        clip: true
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: control.inputMethodHints
        selectByMouse: true
    }

    component Step: Rectangle {
        id: step
        property bool plus
        property bool pressed
        property bool hovered
        property bool usable
        implicitWidth: KitTheme.unit * 5
        height: control.height
        color: pressed ? KitTheme.pressedColor : hovered ? KitTheme.hoverColor : "transparent"
        radius: KitTheme.radius
        Rectangle {
            anchors.centerIn: parent
            width: KitTheme.unit * 2 + 2
            height: 2
            color: step.usable ? KitTheme.textColor : KitTheme.disabledTextColor
        }
        Rectangle {
            anchors.centerIn: parent
            visible: step.plus
            width: 2
            height: KitTheme.unit * 2 + 2
            color: step.usable ? KitTheme.textColor : KitTheme.disabledTextColor
        }
    }

    up.indicator: Step {
        x: control.mirrored ? 0 : control.width - width
        plus: true
        pressed: control.up.pressed
        hovered: control.up.hovered
        usable: control.enabled && control.value < Math.max(control.from, control.to)
    }
    down.indicator: Step {
        x: control.mirrored ? control.width - width : 0
        pressed: control.down.pressed
        hovered: control.down.hovered
        usable: control.enabled && control.value > Math.min(control.from, control.to)
    }

    background: Rectangle {
        implicitWidth: KitTheme.unit * 28
        implicitHeight: KitTheme.controlHeight
        radius: KitTheme.radius
        color: KitTheme.inputColor
        border.width: 1
        border.color: control.activeFocus ? KitTheme.focusBorderColor : KitTheme.borderColor
        opacity: control.enabled ? 1 : 0.6
    }
}
