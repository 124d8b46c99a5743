import QtQuick
import QtQuick.Controls

// A check box and its label in the theme's colours; the label wraps.
CheckBox {
    id: control
    font.pixelSize: KitTheme.fontPixelSize
    spacing: KitTheme.unit * 2
    padding: KitTheme.unit

    indicator: Rectangle {
        implicitWidth: KitTheme.unit * 5
        implicitHeight: KitTheme.unit * 5
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: KitTheme.radius
        color: control.checked ? (control.down ? KitTheme.primaryPressedColor : KitTheme.primaryColor)
                               : KitTheme.inputColor
        border.width: control.checked ? 0 : 1
        border.color: control.visualFocus || control.hovered ? KitTheme.focusBorderColor : KitTheme.borderColor
        opacity: control.enabled ? 1 : 0.5
        KitIcon {
            anchors.centerIn: parent
            width: parent.width - 4
            height: width
            name: "check"
            color: KitTheme.textOnPrimaryColor
            visible: control.checked
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.enabled ? KitTheme.textColor : KitTheme.disabledTextColor
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
