import QtQuick
import QtQuick.Controls
import OrvKit

// A text field of the account windows, in the program's colours.
KitTextField {
    id: field

    implicitHeight: KitTheme.unit * 10
    leftPadding: KitTheme.unit * 3
    rightPadding: KitTheme.unit * 3
    font.pixelSize: KitTheme.fontPixelSize
    color: KitTheme.textColor
    placeholderTextColor: KitTheme.disabledTextColor
    selectionColor: KitTheme.selectionColor
    selectedTextColor: KitTheme.textColor
    selectByMouse: true
    // What is typed here is the person's: no input method keeps or predicts it.
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData

    background: Rectangle {
        radius: KitTheme.radius
        color: KitTheme.inputColor
        border.width: 1
        border.color: field.activeFocus ? KitTheme.focusBorderColor : KitTheme.borderColor
    }
}
