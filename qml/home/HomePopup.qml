import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// A modal card in the middle of the window: a title, a body and a row of
// buttons at the bottom right.
Popup {
    id: popup

    property string title
    default property alias body: bodyColumn.data
    property alias buttons: buttonRow.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: KitTheme.unit * 6
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: KitTheme.surfaceColor
        radius: KitTheme.radius * 2
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    contentItem: ColumnLayout {
        spacing: KitTheme.unit * 4
        KitText {
            // A width of its own: one taken from the wrapped text's size
            // would feed back into the layout.
            Layout.fillWidth: true
            Layout.preferredWidth: popup.availableWidth
            visible: popup.title.length > 0
            text: popup.title
            font.pixelSize: KitTheme.titlePixelSize
            font.bold: true
        }
        ColumnLayout {
            id: bodyColumn
            Layout.fillWidth: true
            spacing: KitTheme.unit * 3
        }
        // A layout rather than a positioner: a positioner's own polish
        // inside the column's made a polish loop when a button appeared.
        RowLayout {
            id: buttonRow
            Layout.alignment: Qt.AlignRight
            spacing: KitTheme.unit * 2
        }
    }
}
