import QtQuick
import QtQuick.Controls
import OrvKit

// A named slider with its value shown beside the name. The value follows
// `value`; a person's drag reports through moved(), and the owner writes
// the new value back where it belongs.
Item {
    id: row

    property alias text: label.text
    property real from: 0
    property real to: 1
    property real value: 0
    property real stepSize: 0
    // How the value reads beside the name.
    property var format: function (v) { return Math.round(v * 100) + "%" }
    // A picture along the track in place of the filled bar: the hue strip.
    property string trackSource: ""
    readonly property alias slider: slider
    readonly property alias pressed: slider.pressed

    signal moved(real value)
    signal released()

    implicitWidth: 240
    implicitHeight: label.implicitHeight + slider.implicitHeight

    Text {
        id: label
        anchors.left: parent.left
        anchors.right: shown.left
        anchors.rightMargin: KitTheme.unit
        anchors.top: parent.top
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.fontPixelSize - 2
        elide: Text.ElideRight
    }

    Text {
        id: shown
        anchors.right: parent.right
        anchors.top: parent.top
        color: KitTheme.textColor
        font.pixelSize: KitTheme.fontPixelSize - 2
        text: row.format(row.value)
    }

    KitSlider {
        id: slider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: label.bottom
        leftPadding: 0
        rightPadding: 0
        from: row.from
        to: row.to
        stepSize: row.stepSize
        value: row.value
        onMoved: row.moved(value)
        onPressedChanged: if (!pressed) row.released()

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: row.trackSource !== "" ? KitTheme.unit * 2 : KitTheme.unit
            radius: height / 2
            color: KitTheme.dividerColor

            Image {
                objectName: "sliderTrackPicture"
                anchors.fill: parent
                visible: row.trackSource !== ""
                source: row.trackSource
                cache: false
                fillMode: Image.Stretch
            }

            Rectangle {
                visible: row.trackSource === ""
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: parent.radius
                color: KitTheme.primaryColor
            }
        }

        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            implicitWidth: KitTheme.unit * 4
            implicitHeight: KitTheme.unit * 4
            radius: width / 2
            color: slider.pressed ? KitTheme.primaryPressedColor : KitTheme.surfaceColor
            border.color: KitTheme.primaryColor
            border.width: 2
        }
    }
}
