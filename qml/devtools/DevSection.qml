import QtQuick
import QtQuick.Layouts
import OrvKit

// A titled group of rows on the developer and test pages.
ColumnLayout {
    id: section

    property string title
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: KitTheme.unit * 2

    KitText {
        Layout.fillWidth: true
        font.pixelSize: KitTheme.titlePixelSize
        text: section.title
    }
    ColumnLayout {
        id: body
        Layout.fillWidth: true
        Layout.leftMargin: KitTheme.unit * 2
        spacing: KitTheme.unit * 2
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        Layout.topMargin: KitTheme.unit * 2
        color: KitTheme.dividerColor
    }
}
