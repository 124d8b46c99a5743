import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvKit
import orvina 1.0

// Picks a colour from anywhere in the window. begin() freezes the window
// into a picture; a loupe then follows the pointer with the picture
// magnified under it, and a click takes the colour at its centre. Escape or
// the right button lets go without a colour.
// impl: the DrawColorViewImpl that takes and reads the picture.
Popup {
    id: dropper
    objectName: "colourEyedropper"

    property var impl: null
    // What lies under the pointer; empty when nothing does.
    property var sample: ({})
    readonly property bool hasSample: sample.color !== undefined

    signal picked(color colour)

    // Takes the picture and starts; false when the window cannot be grabbed.
    function begin(source) {
        if (!impl || !impl.beginWindowSampling(source))
            return false
        sample = ({})
        open()
        return true
    }

    function readAt(x, y) {
        sample = impl.sampleWindowColor(area, Qt.point(x, y))
        if (sample.image !== undefined)
            lensImage.source = sample.image
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape
    background: Item {}

    onClosed: {
        if (impl)
            impl.endWindowSampling()
        sample = ({})
    }

    contentItem: MouseArea {
        id: area
        objectName: "colourEyedropperArea"
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.CrossCursor
        onPositionChanged: (mouse) => dropper.readAt(mouse.x, mouse.y)
        onPressed: (mouse) => dropper.readAt(mouse.x, mouse.y)
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                dropper.close()
                return
            }
            dropper.readAt(mouse.x, mouse.y)
            const chosen = dropper.sample
            dropper.close()
            if (chosen.color !== undefined)
                dropper.picked(chosen.color)
        }
        // Nothing under the picker zooms or scrolls meanwhile.
        onWheel: (wheel) => wheel.accepted = true

        // The picture magnified in a ring of the colour under the pointer,
        // a cross marking the pixel taken.
        Item {
            id: loupe
            objectName: "colourEyedropperLoupe"
            readonly property real lens: dropper.hasSample ? dropper.sample.previewSize : 0
            readonly property real ring: dropper.hasSample ? dropper.sample.ringWidth : 0
            readonly property real line: dropper.hasSample ? dropper.sample.outlineWidth : 1
            visible: dropper.hasSample
            width: lens + 2 * ring
            height: width
            x: area.mouseX - width / 2
            y: area.mouseY - height / 2

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: dropper.hasSample ? dropper.sample.surfaceColor : "transparent"
                border.width: loupe.line
                border.color: "#80000000"
            }
            Item {
                id: lensView
                anchors.centerIn: parent
                width: loupe.lens
                height: loupe.lens
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: lensView.width
                        height: lensView.height
                        radius: width / 2
                    }
                }
                ImageItem {
                    id: lensImage
                    anchors.fill: parent
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: loupe.lens
                height: width
                radius: width / 2
                color: "transparent"
                border.width: loupe.line
                border.color: "#80FFFFFF"
            }
            // Four arms around a gap at the centre, dark under light so they
            // show on any colour.
            Repeater {
                model: 4
                Item {
                    id: arm
                    required property int index
                    readonly property real size: dropper.hasSample ? dropper.sample.crossSize : 0
                    readonly property real gap: dropper.hasSample ? dropper.sample.crossGapRadius : 0
                    readonly property real thickness: dropper.hasSample ? dropper.sample.crossWidth : 0
                    readonly property real armLength: Math.max(0, size / 2 - gap)
                    anchors.centerIn: parent
                    width: size
                    height: size
                    rotation: index * 90
                    Rectangle {
                        x: arm.size / 2 + arm.gap
                        y: (arm.size - arm.thickness) / 2 - loupe.line
                        width: arm.armLength
                        height: arm.thickness + 2 * loupe.line
                        color: "#000000"
                    }
                    Rectangle {
                        x: arm.size / 2 + arm.gap
                        y: (arm.size - arm.thickness) / 2
                        width: arm.armLength
                        height: arm.thickness
                        color: "#FFFFFF"
                    }
                }
            }
        }
    }
}
