import QtQuick
import QtQuick.Controls

// An on/off switch and its label in the theme's colours; the label wraps.
Switch {
    id: control
    font.pixelSize: KitTheme.fontPixelSize
    spacing: KitTheme.unit * 2
    padding: KitTheme.unit

    indicator: Rectangle {
        implicitWidth: KitTheme.unit * 9
        implicitHeight: KitTheme.unit * 5
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? (control.down ? KitTheme.primaryPressedColor : KitTheme.primaryColor)
                               : KitTheme.inputColor
        border.width: control.checked ? 0 : 1
        border.color: control.visualFocus || control.hovered ? KitTheme.focusBorderColor : KitTheme.borderColor
        opacity: control.enabled ? 1 : 0.5
        Rectangle {
            width: parent.height - KitTheme.unit
            height: width
            radius: width / 2
            y: (parent.height - height) / 2
            x: control.checked ? parent.width - width - KitTheme.unit / 2 : KitTheme.unit / 2
            color: control.checked ? KitTheme.textOnPrimaryColor : KitTheme.secondaryTextColor
            Behavior on x {
                enabled: !control.down
                NumberAnimation { duration: 120 }
            }
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + (control.text ? control.spacing : 0)
        text: control.text
        font: control.font
        color: control.enabled ? KitTheme.textColor : KitTheme.disabledTextColor
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
