import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina
import "../component"

// The drawing preferences: cursors, the pen, colour picking, the canvas,
// stroke to shape, undo and the animation defaults. Each change is kept in
// the settings file and in force at once; the page scrolls.
Flickable {
    id: page

    clip: true
    // The wheel and the bar scroll it, by the same steps every time.
    interactive: false
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        objectName: "drawingPageScrollBar"
        policy: page.contentHeight > page.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    // Inline components do not see this file's ids: each row is told its
    // key and reads and writes the preference itself.
    component SectionTitle: KitText {
        Layout.fillWidth: true
        Layout.columnSpan: 2
        Layout.topMargin: KitTheme.unit * 3
        font.pixelSize: KitTheme.titlePixelSize
    }

    component Check: KitCheckBox {
        required property string key
        objectName: "drawing_" + key
        Layout.fillWidth: true
        Layout.columnSpan: 2
        checked: DrawThemeManager.drawingValue(key) === true
        onToggled: DrawThemeManager.setDrawing(key, checked)
    }

    component RowLabel: KitText {
        Layout.fillWidth: true
        Layout.preferredWidth: KitTheme.unit * 40
    }

    // A choice of values by their names; a kept value it does not name
    // shows as the first.
    component Choice: KitComboBox {
        required property string key
        // [{ text, value }]
        required property var choices
        objectName: "drawing_" + key
        Layout.preferredWidth: KitTheme.unit * 60
        textRole: "text"
        model: choices
        currentIndex: {
            const kept = DrawThemeManager.drawingValue(key)
            return Math.max(0, choices.findIndex(c => c.value === kept))
        }
        onActivated: (index) => DrawThemeManager.setDrawing(key, choices[index].value)
    }

    // A whole number; scale shows a fraction in hundredths.
    component Count: KitSpinBox {
        required property string key
        property real scale: 1
        objectName: "drawing_" + key
        Layout.preferredWidth: KitTheme.unit * 36
        value: Math.round(DrawThemeManager.drawingValue(key) * scale)
        onValueModified: DrawThemeManager.setDrawing(key, scale === 1 ? value : value / scale)
    }

    // The tints of the onion skin, as the timeline offers them.
    component Tints: Row {
        id: tintRow
        required property string key
        readonly property var tints: [0x0000FF, 0xFF0000, 0x00A050, 0xFF8000, 0x8040FF, 0x00A0C0, 0x606060]
        readonly property int current: DrawThemeManager.drawingValue(key)
        spacing: KitTheme.unit
        Repeater {
            model: tintRow.tints
            Rectangle {
                required property int index
                required property var modelData
                objectName: "drawing_" + tintRow.key + "_" + index
                readonly property bool chosen: (tintRow.current >>> 0) === (modelData >>> 0)
                width: KitTheme.unit * 6
                height: KitTheme.unit * 6
                radius: KitTheme.radius
                color: Qt.rgba(((modelData >>> 16) & 255) / 255, ((modelData >>> 8) & 255) / 255,
                               (modelData & 255) / 255, 1)
                border.width: chosen ? 2 : 1
                border.color: chosen ? KitTheme.textColor : KitTheme.dividerColor
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: DrawThemeManager.setDrawing(tintRow.key, parent.modelData)
                }
            }
        }
    }

    component Hint: KitText {
        Layout.fillWidth: true
        Layout.columnSpan: 2
        color: KitTheme.secondaryTextColor
        font.pixelSize: KitTheme.smallPixelSize
    }

    readonly property var cursorChoices: [
        { text: qsTr("None"), value: 0 },
        { text: qsTr("While drawing"), value: 1 },
        { text: qsTr("While hovering"), value: 2 },
        { text: qsTr("Drawing and hovering"), value: 3 }
    ]
    readonly property var buttonChoices: [
        { text: qsTr("Eraser, then back"), value: 0 },
        { text: qsTr("Last tool, then back"), value: 1 },
        { text: qsTr("Eyedropper"), value: 2 },
        { text: qsTr("Flip the canvas"), value: 3 },
        { text: qsTr("Nothing"), value: 4 }
    ]

    WheelHandler {
        onWheel: (event) => {
            const most = Math.max(0, page.contentHeight - page.height)
            page.contentY = Math.min(most, Math.max(0, page.contentY - event.angleDelta.y / 2))
        }
    }

    GridLayout {
        id: column
        // Room for the scroll bar whether it shows or not.
        width: page.width - KitTheme.unit * 4
        columns: 2
        columnSpacing: KitTheme.unit * 3
        rowSpacing: KitTheme.unit * 2

        KitText {
            Layout.fillWidth: true
            Layout.columnSpan: 2
            font.pixelSize: KitTheme.titlePixelSize
            text: qsTr("Drawing")
        }
        Hint { text: qsTr("Changes take effect at once and are kept for the next start.") }

        SectionTitle { text: qsTr("Cursors") }
        RowLabel { text: qsTr("Brush cursor") }
        Choice { key: "brushCusorType"; choices: page.cursorChoices }
        RowLabel { text: qsTr("Eraser cursor") }
        Choice { key: "eraserCusorType"; choices: page.cursorChoices }
        RowLabel { text: qsTr("Brush outline") }
        Choice {
            key: "mouseCusorType"
            choices: [
                { text: qsTr("Circle"), value: 0 },
                { text: qsTr("Outline"), value: 1 },
                { text: qsTr("Tip shape in colour"), value: 2 },
                { text: qsTr("The brush's own cursor"), value: 3 }
            ]
        }
        Check { key: "isSystemCursorVisible"; text: qsTr("Show the system pointer over the canvas") }

        SectionTitle { text: qsTr("Pen") }
        Check { key: "pressureSensitive"; text: qsTr("Pressure changes the stroke") }
        RowLabel { text: qsTr("Lower pen button") }
        Choice { key: "penDownType"; choices: page.buttonChoices }
        RowLabel { text: qsTr("Upper pen button") }
        Choice { key: "penUpType"; choices: page.buttonChoices }
        Check { key: "stylusEraserEnabled"; text: qsTr("The pen's eraser end erases") }
        Check { key: "singleFingerPaint"; text: qsTr("Draw with one finger on a touch screen") }

        SectionTitle { text: qsTr("Colour picking") }
        Check { key: "pickColorAndResetBrushOpacity"; text: qsTr("A picked colour sets the brush to full opacity") }
        Check { key: "pickColorAndIntoMemery"; text: qsTr("Add picked colours to the recent colours") }
        Check { key: "longPressPickColor"; text: qsTr("A long press picks a colour") }
        Check { key: "pickColorFromCurrentLayer"; text: qsTr("Pick from the current layer only") }

        SectionTitle { text: qsTr("Canvas") }
        Check { key: "canvasCanRotate"; text: qsTr("The canvas can be rotated") }
        Check { key: "upInterpolation"; text: qsTr("Smooth the pixels when zoomed in") }
        Check { key: "upShowGrid"; text: qsTr("Show the pixel grid when zoomed in") }
        Check { key: "isMagneticsEnable"; text: qsTr("Snap the stroke's angle") }
        Check { key: "isSnappingEnable"; text: qsTr("Snap strokes to lines") }
        RowLabel { text: qsTr("Light table opacity") }
        RowLayout {
            spacing: KitTheme.unit * 2
            KitSlider {
                id: lightTable
                objectName: "drawing_touguangtaiOpacity"
                from: 0
                to: 1
                stepSize: 0.05
                value: DrawThemeManager.drawingValue("touguangtaiOpacity")
                onMoved: DrawThemeManager.setDrawing("touguangtaiOpacity", Math.round(value * 100) / 100)
            }
            KitText {
                text: qsTr("%1%").arg(Math.round(lightTable.value * 100))
                wrapMode: Text.NoWrap
            }
        }

        SectionTitle { text: qsTr("Stroke to shape") }
        Check { key: "line2Shape"; text: qsTr("Holding the pen still turns a stroke into a shape") }
        RowLabel { text: qsTr("Hold for (ms)") }
        Count {
            key: "line2ShapeDelayMs"
            from: 100
            to: 5000
            stepSize: 100
            enabled: DrawThemeManager.drawingValue("line2Shape")
        }
        Check { key: "line2ShapeSupportPress"; text: qsTr("The shape keeps the stroke's pressure") }

        SectionTitle { text: qsTr("Undo") }
        RowLabel { text: qsTr("Drafts whose undo history is kept") }
        Count { key: "undoRedoCacheSize"; from: 0; to: 5 }
        Check { key: "canUndoRedoWhenReopen"; text: qsTr("Undo reaches back past the last opening of a draft") }
        Check { key: "canDiscardWhenExit"; text: qsTr("Keep a restore point, so that leaving without saving goes back to the last save") }

        SectionTitle { text: qsTr("Animation") }
        Check { key: "isOnionSkinEnable"; text: qsTr("Onion skin") }
        RowLabel { text: qsTr("Frames before") }
        Count { key: "onionSkinBeforeCount"; from: 0; to: 10 }
        RowLabel { text: qsTr("Tint before") }
        Tints { key: "onionSkinBeforeColor" }
        RowLabel { text: qsTr("Frames after") }
        Count { key: "onionSkinAfterCount"; from: 0; to: 10 }
        RowLabel { text: qsTr("Tint after") }
        Tints { key: "onionSkinAfterColor" }
        RowLabel { text: qsTr("Nearest frame's opacity (%)") }
        Count { key: "onionSkinAlphaStart"; scale: 100; from: 0; to: 100; stepSize: 5 }
        RowLabel { text: qsTr("Fade per frame (%)") }
        Count { key: "onionSkinAlphaAdd"; scale: 100; from: 0; to: 100; stepSize: 5 }
        Check { key: "onionSkinLoop"; text: qsTr("The onion skin wraps round the ends") }
        RowLabel { text: qsTr("Frames a new frame lasts") }
        Count { key: "animLayerFrameCreateSize"; from: 1; to: 99 }
        RowLabel { text: qsTr("Playback") }
        Choice {
            key: "animPlayCount"
            choices: [
                { text: qsTr("Loop"), value: 0 },
                { text: qsTr("Once"), value: 1 },
                { text: qsTr("Ping-pong"), value: -1 }
            ]
        }
        RowLabel { text: qsTr("Positions one insert opens") }
        Count { key: "animAddFramePosCount"; from: 1; to: 99 }
        RowLabel { text: qsTr("GIF preview plays") }
        Choice {
            key: "gifPreviewCount"
            // 0 and the unset -1 loop.
            choices: [
                { text: qsTr("Loop"), value: 0 },
                { text: qsTr("Once"), value: 1 },
                { text: qsTr("Twice"), value: 2 },
                { text: qsTr("3 times"), value: 3 }
            ]
        }
        Check { key: "openGifByNewAnim"; text: qsTr("Open a GIF as an animation") }
        Item { Layout.preferredHeight: KitTheme.unit * 4; Layout.columnSpan: 2 }
    }
}
