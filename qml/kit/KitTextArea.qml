import QtQuick
import QtQuick.Controls

// Several lines of text in the theme's colours, whatever the style.
TextArea {
    id: control
    padding: KitTheme.unit * 2
    font.pixelSize: KitTheme.fontPixelSize
    color: enabled ? KitTheme.textColor : KitTheme.disabledTextColor
    placeholderTextColor: KitTheme.secondaryTextColor
    selectionColor: KitTheme.selectionColor
    selectedTextColor: KitTheme.textColor
    selectByMouse: true

    background: Rectangle {
        implicitWidth: KitTheme.unit * 50
        implicitHeight: KitTheme.controlHeight * 2
        radius: KitTheme.radius
        color: KitTheme.inputColor
        border.width: 1
        border.color: control.activeFocus ? KitTheme.focusBorderColor : KitTheme.borderColor
    }
}
