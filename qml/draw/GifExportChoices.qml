import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// The GIF export's choices under the export dialog's file name: the
// quality, dithering, looping and the watermark, kept in choice.
GridLayout {
    id: choices
    // highQuality, dither, playOnce and watermark, which the export sends.
    required property QtObject choice

    columns: 2
    columnSpacing: KitTheme.unit * 3
    rowSpacing: KitTheme.unit * 2

    component Label: Text {
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.fontPixelSize - 1
    }

    Label { text: qsTr("Quality") }
    KitComboBox {
        objectName: "gifQuality"
        Layout.fillWidth: true
        font.pixelSize: KitTheme.fontPixelSize - 1
        // The faster step first: it is the default.
        model: [qsTr("Standard (faster)"), qsTr("High (slower)")]
        currentIndex: choices.choice.highQuality ? 1 : 0
        onActivated: (index) => choices.choice.highQuality = index === 1
    }

    Label { text: qsTr("Playback") }
    KitComboBox {
        objectName: "gifLoop"
        Layout.fillWidth: true
        font.pixelSize: KitTheme.fontPixelSize - 1
        model: [qsTr("Loop forever"), qsTr("Play once")]
        currentIndex: choices.choice.playOnce ? 1 : 0
        onActivated: (index) => choices.choice.playOnce = index === 1
    }

    Item { implicitWidth: 1; implicitHeight: 1 }
    RowLayout {
        Layout.fillWidth: true
        spacing: KitTheme.unit * 4
        KitCheckBox {
            objectName: "gifDither"
            text: qsTr("Dither")
            font.pixelSize: KitTheme.fontPixelSize - 1
            checked: choices.choice.dither
            onToggled: choices.choice.dither = checked
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Mixes neighbouring colours: smoother gradients, a grainier picture")
        }
        KitCheckBox {
            objectName: "gifWatermark"
            text: qsTr("Watermark")
            font.pixelSize: KitTheme.fontPixelSize - 1
            checked: choices.choice.watermark
            onToggled: choices.choice.watermark = checked
        }
    }
}
