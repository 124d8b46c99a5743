import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// A switch with its meaning beside it.
RowLayout {
    id: row

    property string label
    property alias checked: control.checked
    signal toggled(bool on)

    Layout.fillWidth: true
    spacing: KitTheme.unit * 3

    KitText {
        Layout.fillWidth: true
        text: row.label
    }
    KitSwitch {
        id: control
        objectName: row.objectName !== "" ? row.objectName + "Switch" : ""
        onToggled: row.toggled(checked)
    }
}
