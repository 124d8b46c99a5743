import QtQuick
import QtQuick.Controls
import OrvKit

// A flat button with one of the program's icons and an optional label;
// highlighted draws it in the primary colour.
Button {
    id: control

    property string iconName
    property string tip
    property color danger: "transparent"
    readonly property color foreground: !enabled ? KitTheme.disabledTextColor
                                        : highlighted ? "#FFFFFF" : KitTheme.textColor

    implicitHeight: KitTheme.unit * 8
    leftPadding: KitTheme.unit * 2
    rightPadding: text.length > 0 ? KitTheme.unit * 3 : KitTheme.unit * 2
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: KitTheme.fontPixelSize
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    ToolTip.visible: tip.length > 0 && hovered
    ToolTip.text: tip
    ToolTip.delay: 600

    contentItem: Row {
        spacing: KitTheme.unit * 2
        HomeIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.iconName.length > 0
            name: control.iconName
            color: control.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text.length > 0
            text: control.text
            font: control.font
            color: control.foreground
        }
    }
    background: Rectangle {
        radius: KitTheme.radius
        color: control.highlighted
               ? (control.down ? KitTheme.primaryPressedColor : KitTheme.primaryColor)
               : control.down ? KitTheme.pressedColor
               : control.hovered ? (control.danger.a > 0 ? control.danger : KitTheme.hoverColor)
               : "transparent"
    }
}
