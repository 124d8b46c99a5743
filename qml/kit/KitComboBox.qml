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
    // The list's own frame is the style's, in these colours: setting a part
    // of the popup here would make it before it is first shown, and a list
    // made early (the blend modes') does not take the pointer's hover.
    leftPadding: KitTheme.unit * 3
    rightPadding: KitTheme.unit * 8

    contentItem: Text {
        text: control.displayText
        font: control.font
        color: control.enabled ? KitTheme.textColor : KitTheme.disabledTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Canvas {
        id: arrow
        x: control.width - width - KitTheme.unit * 3
        y: (control.height - height) / 2
        width: KitTheme.unit * 3
        height: KitTheme.unit * 2
        readonly property color ink: control.enabled ? KitTheme.textColor : KitTheme.disabledTextColor
        onInkChanged: requestPaint()
        onPaint: {
            const g = getContext("2d")
            g.reset()
            g.fillStyle = ink
            g.beginPath()
            g.moveTo(0, 0)
            g.lineTo(width, 0)
            g.lineTo(width / 2, height)
            g.closePath()
            g.fill()
        }
    }
    background: Rectangle {
        implicitWidth: KitTheme.unit * 30
        implicitHeight: KitTheme.controlHeight
        radius: KitTheme.radius
        color: control.down ? KitTheme.pressedColor : control.hovered ? KitTheme.hoverColor : KitTheme.inputColor
        border.width: 1
        border.color: control.visualFocus || control.down ? KitTheme.focusBorderColor : KitTheme.borderColor
        opacity: control.enabled ? 1 : 0.6
    }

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
}
