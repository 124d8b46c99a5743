import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// One filter setting: name, slider and the value shown as the person reads
// it. moved(value) fires while the slider moves.
RowLayout {
    id: control

    property string label
    property alias from: slider.from
    property alias to: slider.to
    property alias value: slider.value
    property alias stepSize: slider.stepSize
    property int decimals: 2

    signal moved(real value)

    spacing: KitTheme.unit * 2

    Text {
        Layout.preferredWidth: KitTheme.unit * 22
        text: control.label
        color: KitTheme.textColor
        font.pixelSize: KitTheme.fontPixelSize - 1
        elide: Text.ElideRight
    }
    KitSlider {
        id: slider
        Layout.fillWidth: true
        onMoved: control.moved(value)
    }
    Text {
        Layout.preferredWidth: KitTheme.unit * 10
        horizontalAlignment: Text.AlignRight
        text: slider.value.toFixed(control.decimals)
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.fontPixelSize - 2
    }
}
