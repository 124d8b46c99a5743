import QtQuick
import QtQuick.Controls

// A choice from a short list, in the theme's colours; the row under the
// pointer is marked in the selection colour.
ComboBox {
    id: control
    implicitHeight: KitTheme.controlHeight
    font.pixelSize: KitTheme.fontPixelSize
    palette.base: KitTheme.inputColor
    palette.button: KitTheme.inputColor
    palette.buttonText: KitTheme.textColor
    palette.text: KitTheme.textColor
    palette.windowText: KitTheme.textColor
    palette.window: KitTheme.surfaceColor
    palette.light: KitTheme.surfaceColor
    palette.midlight: KitTheme.hoverColor
    palette.mid: KitTheme.hoverColor
    palette.dark: KitTheme.borderColor
    palette.highlight: KitTheme.selectionColor
    palette.highlightedText: KitTheme.textColor
}
