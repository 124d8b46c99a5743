import QtQuick
import QtQuick.Controls

// A one-line text field in the theme's colours, whatever the style.
TextField {
    id: control
    implicitHeight: KitTheme.controlHeight
    leftPadding: KitTheme.unit * 2
    rightPadding: KitTheme.unit * 2
    topPadding: KitTheme.unit
    bottomPadding: KitTheme.unit
    font.pixelSize: KitTheme.fontPixelSize
    color: enabled ? KitTheme.textColor : KitTheme.disabledTextColor
    placeholderTextColor: KitTheme.secondaryTextColor
    selectionColor: KitTheme.selectionColor
    selectedTextColor: KitTheme.textColor
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true

    background: Rectangle {
        implicitWidth: KitTheme.unit * 50
        implicitHeight: KitTheme.controlHeight
        radius: KitTheme.radius
        color: KitTheme.inputColor
        border.width: 1
        border.color: control.activeFocus ? KitTheme.focusBorderColor : KitTheme.borderColor
        opacity: control.enabled ? 1 : 0.6
    }
}
