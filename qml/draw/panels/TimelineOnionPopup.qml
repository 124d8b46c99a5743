import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0

// The onion skin's options: how many frames show before and after the
// active one, their tints, how opaque the nearest is and how much each
// further one fades, and whether the ends of the timeline wrap. Every change
// goes to the timeline controller at once, which keeps the drawing settings
// and the engine in step.
Popup {
    id: popup
    objectName: "timelineOnionPopup"

    padding: KitTheme.unit * 3
    focus: true
    // Its own button opens and closes it; a press anywhere else closes it.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    // The tints offered, as the settings keep them (0xRRGGBB).
    readonly property var tints: [0x0000FF, 0xFF0000, 0x00A050, 0xFF8000, 0x8040FF, 0x00A0C0, 0x606060]

    function css(value) {
        const v = value >>> 0
        return Qt.rgba(((v >>> 16) & 255) / 255, ((v >>> 8) & 255) / 255, (v & 255) / 255, 1)
    }

    background: Rectangle {
        color: KitTheme.surfaceColor
        radius: KitTheme.radius
        border.width: 1
        border.color: KitTheme.dividerColor
    }

    component Caption: Text {
        Layout.preferredHeight: KitTheme.unit * 7
        verticalAlignment: Text.AlignVCenter
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.smallPixelSize
    }
    component SmallSpin: KitSpinBox {
        implicitWidth: KitTheme.unit * 26
        implicitHeight: KitTheme.unit * 7
        editable: true
        font.pixelSize: KitTheme.smallPixelSize
    }
    // One row of tints to pick from; the current one is ringed.
    component TintRow: Row {
        id: row
        property string namePrefix
        property int current: 0
        signal picked(int tint)
        spacing: KitTheme.unit
        Repeater {
            model: popup.tints
            Rectangle {
                required property int index
                required property var modelData
                objectName: row.namePrefix + index
                readonly property bool chosen: (row.current >>> 0) === (modelData >>> 0)
                width: KitTheme.unit * 6
                height: KitTheme.unit * 6
                radius: KitTheme.radius
                color: popup.css(modelData)
                border.width: chosen ? 2 : 1
                border.color: chosen ? KitTheme.textColor : KitTheme.dividerColor
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.picked(parent.modelData)
                }
            }
        }
    }

    contentItem: GridLayout {
        columns: 2
        columnSpacing: KitTheme.unit * 3
        rowSpacing: KitTheme.unit * 2

        Caption { text: qsTr("Frames before") }
        SmallSpin {
            objectName: "timelineOnionBefore"
            from: 0
            to: 10
            value: AnimTrackManager.unionFrontFrameCount
            onValueModified: AnimTrackManager.unionFrontFrameCount = value
        }
        Caption { text: qsTr("Tint before") }
        TintRow {
            namePrefix: "timelineOnionBeforeTint_"
            current: AnimTrackManager.unionFrontFrameColor
            onPicked: (tint) => AnimTrackManager.unionFrontFrameColor = tint
        }
        Caption { text: qsTr("Frames after") }
        SmallSpin {
            objectName: "timelineOnionAfter"
            from: 0
            to: 10
            value: AnimTrackManager.unionBackFrameCount
            onValueModified: AnimTrackManager.unionBackFrameCount = value
        }
        Caption { text: qsTr("Tint after") }
        TintRow {
            namePrefix: "timelineOnionAfterTint_"
            current: AnimTrackManager.unionBackFrameColor
            onPicked: (tint) => AnimTrackManager.unionBackFrameColor = tint
        }
        // Opacities in percent: the nearest frame's, and the fade per frame
        // further away.
        Caption { text: qsTr("Nearest opacity %") }
        SmallSpin {
            objectName: "timelineOnionStartAlpha"
            from: 0
            to: 100
            stepSize: 5
            value: Math.round(AnimTrackManager.unionStartAlpha * 100)
            onValueModified: AnimTrackManager.unionStartAlpha = value / 100
        }
        Caption { text: qsTr("Fade per frame %") }
        SmallSpin {
            objectName: "timelineOnionAlphaDelta"
            from: 0
            to: 100
            stepSize: 5
            value: Math.round(AnimTrackManager.unionAlphaDelta * 100)
            onValueModified: AnimTrackManager.unionAlphaDelta = value / 100
        }
        // In the theme's colours: a popup does not take the draw screen's palette.
        KitCheckBox {
            id: loopBox
            objectName: "timelineOnionLoop"
            Layout.columnSpan: 2
            text: qsTr("Wrap around the ends of the timeline")
            font.pixelSize: KitTheme.smallPixelSize
            checked: AnimTrackManager.onionSkinLoop
            onToggled: AnimTrackManager.onionSkinLoop = checked
            indicator: Rectangle {
                objectName: "timelineOnionLoopBox"
                implicitWidth: KitTheme.unit * 5
                implicitHeight: KitTheme.unit * 5
                x: loopBox.leftPadding
                y: (loopBox.height - height) / 2
                radius: KitTheme.radius
                color: loopBox.checked ? KitTheme.primaryColor : KitTheme.inputColor
                border.width: 1
                border.color: loopBox.checked ? KitTheme.primaryColor
                            : loopBox.hovered ? KitTheme.focusBorderColor : KitTheme.borderColor
                KitIcon {
                    anchors.centerIn: parent
                    width: parent.width - 4
                    height: width
                    name: "check"
                    color: KitTheme.textOnPrimaryColor
                    visible: loopBox.checked
                }
            }
            contentItem: Text {
                leftPadding: loopBox.indicator.width + loopBox.spacing
                verticalAlignment: Text.AlignVCenter
                text: loopBox.text
                font: loopBox.font
                color: KitTheme.textColor
            }
        }
    }
}
