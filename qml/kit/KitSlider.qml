import QtQuick
import QtQuick.Controls

// A value along a track, in the theme's colours.
Slider {
    id: control
    implicitWidth: KitTheme.unit * 50
    palette.base: KitTheme.borderColor
    palette.dark: KitTheme.primaryColor
    palette.light: KitTheme.surfaceColor
    palette.midlight: KitTheme.hoverColor
    palette.window: KitTheme.surfaceColor
    palette.highlight: KitTheme.primaryColor

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: KitTheme.unit * 50
        implicitHeight: KitTheme.unit
        width: control.availableWidth
        height: implicitHeight
        radius: height / 2
        color: KitTheme.borderColor
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: parent.radius
            color: control.enabled ? KitTheme.primaryColor : KitTheme.disabledTextColor
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: KitTheme.unit * 4
        implicitHeight: KitTheme.unit * 4
        radius: width / 2
        color: control.pressed ? KitTheme.primaryPressedColor : KitTheme.textOnPrimaryColor
        border.width: 1
        border.color: KitTheme.primaryColor
    }
}
