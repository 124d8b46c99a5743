import QtQuick
import QtQuick.Controls

// A choice from a short list, in the theme's colours whatever the style:
// the list's rows are drawn here, the row under the pointer or the keys in
// the selection colour.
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

    delegate: ItemDelegate {
        id: row
        required property int index
        width: ListView.view ? ListView.view.width : control.width
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
        contentItem: Text {
            text: control.textAt(row.index)
            font.pixelSize: control.font.pixelSize
            font.weight: control.currentIndex === row.index ? Font.DemiBold : Font.Normal
            color: KitTheme.textColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: KitTheme.controlHeight
            color: row.down ? KitTheme.pressedColor : row.highlighted ? KitTheme.selectionColor : KitTheme.surfaceColor
        }
    }
    popup.background: Rectangle {
        color: KitTheme.surfaceColor
        border.width: 1
        border.color: KitTheme.dividerColor
        radius: KitTheme.radius
    }
}
