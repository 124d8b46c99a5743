import QtQuick
import QtQuick.Controls

// A number field with its step buttons, in the theme's colours; typed
// numbers are taken on Enter or when the field loses the keys.
SpinBox {
    id: control
    implicitWidth: KitTheme.unit * 36
    implicitHeight: KitTheme.controlHeight
    editable: true
    font.pixelSize: KitTheme.fontPixelSize
    palette.base: KitTheme.inputColor
    palette.text: KitTheme.textColor
    palette.button: KitTheme.surfaceColor
    palette.buttonText: KitTheme.textColor
    palette.mid: KitTheme.borderColor
    palette.dark: KitTheme.borderColor
    palette.highlight: KitTheme.primaryColor
    palette.highlightedText: KitTheme.textOnPrimaryColor
    palette.windowText: KitTheme.textColor
}
