import QtQuick
import QtQuick.Layouts
import OrvKit

// A label and its value, the value selectable so it can be copied.
RowLayout {
    id: row

    property string label
    property string value

    Layout.fillWidth: true
    spacing: KitTheme.unit * 3

    KitText {
        Layout.preferredWidth: KitTheme.unit * 36
        Layout.alignment: Qt.AlignTop
        color: KitTheme.secondaryTextColor
        text: row.label
    }
    TextEdit {
        objectName: row.objectName !== "" ? row.objectName + "Value" : ""
        Layout.fillWidth: true
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        textFormat: TextEdit.PlainText
        color: KitTheme.textColor
        selectionColor: KitTheme.selectionColor
        font.pixelSize: KitTheme.fontPixelSize
        text: row.value
    }
}
