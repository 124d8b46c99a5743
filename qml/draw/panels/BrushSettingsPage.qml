import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// One page of the brush settings: its content in a column that scrolls
// when it is taller than the panel.
ScrollView {
    id: page

    default property alias content: column.data

    clip: true
    contentWidth: availableWidth

    ColumnLayout {
        id: column
        width: page.availableWidth
        spacing: KitTheme.unit * 2
    }
}
