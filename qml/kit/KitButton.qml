import QtQuick
import QtQuick.Controls

// A text button; highlighted draws it in the primary colour.
Button {
    id: control
    implicitHeight: KitTheme.unit * 8
    leftPadding: KitTheme.unit * 4
    rightPadding: KitTheme.unit * 4
    font.pixelSize: KitTheme.fontPixelSize

    contentItem: Text {
        text: control.text
        font: control.font
        color: !control.enabled ? KitTheme.disabledTextColor
             : control.highlighted ? "#FFFFFF" : KitTheme.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: KitTheme.radius
        color: control.highlighted
               ? (control.down ? KitTheme.primaryPressedColor : KitTheme.primaryColor)
               : (control.down ? KitTheme.pressedColor
                  : control.hovered ? KitTheme.hoverColor : KitTheme.surfaceColor)
        border.width: control.highlighted ? 0 : 1
        border.color: KitTheme.dividerColor
    }
}
