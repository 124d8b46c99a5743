import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0

// The text tool's own panel: the text as it is typed and how it is set.
// Every change goes to the preview over the canvas at once; placing asks
// the window to put the previewed picture on the canvas.
Rectangle {
    id: panel

    // The OrvTextPreview that renders the text over the canvas.
    property Item preview: null
    // The canvas item, whose colour picks the text follows.
    property Item paintView: null
    signal placeRequested()

    property string fontFamily: KitTheme.fontFamily
    // In canvas pixels.
    property int fontSize: 64
    // Extra room between letters, as a share of the font size.
    property real spacing: 0
    property bool horizontal: true
    // 0 left, 1 centre, 2 right; horizontal layout only.
    property int align: 0
    property bool bold: false
    property bool italic: false
    property real textOpacity: 1.0
    // The colour panel's current colour, 0xRRGGBB.
    property int colour: 0

    readonly property string text: textInput.text

    implicitWidth: KitTheme.unit * 100
    implicitHeight: column.implicitHeight + KitTheme.unit * 6
    radius: KitTheme.radius * 2
    color: KitTheme.surfaceColor
    border.width: 1
    border.color: KitTheme.dividerColor

    function readColour() {
        const fore = PaintCommonManager.getUseForeColor()
        colour = PaintCommonManager.getColor(fore) & 0xFFFFFF
    }

    // Sends everything to the preview, which renders them together once.
    function refresh() {
        if (!preview)
            return
        preview.setTextParams(fontSize, spacing, horizontal, align, bold, italic, fontFamily)
        preview.setTextColor(colour, textOpacity)
        preview.setText(textInput.text)
    }

    function clear() {
        textInput.clear()
    }

    // Takes the keyboard for typing.
    function beginTyping() {
        textInput.forceActiveFocus()
    }

    function shown() {
        readColour()
        refresh()
        beginTyping()
    }

    onVisibleChanged: {
        if (visible)
            shown()
    }
    // Made when the tool first opens, already visible.
    Component.onCompleted: {
        if (visible)
            shown()
    }
    onPreviewChanged: refresh()

    Connections {
        target: PaintCommonManager
        function onColorChanged() {
            panel.readColour()
            panel.refresh()
        }
    }
    Connections {
        target: panel.paintView
        ignoreUnknownSignals: true
        function onPickColorChanged(color) {
            panel.readColour()
            panel.refresh()
        }
    }

    component OptionLabel: KitText {
        color: KitTheme.secondaryTextColor
        wrapMode: Text.NoWrap
        Layout.alignment: Qt.AlignVCenter
    }
    component Choice: KitComboBox {
        // [{ text, value }]
        property var value
        signal chosen(var value)
        textRole: "text"
        valueRole: "value"
        implicitHeight: KitTheme.unit * 8
        font.pixelSize: KitTheme.fontPixelSize
        focusPolicy: Qt.NoFocus
        Component.onCompleted: currentIndex = Math.max(0, indexOfValue(value))
        onActivated: chosen(currentValue)
        Layout.alignment: Qt.AlignVCenter
    }
    component LetterToggle: AbstractButton {
        // A one-letter switch, drawn in its own style (bold, italic).
        id: letter
        checkable: true
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        implicitWidth: KitTheme.unit * 8
        implicitHeight: KitTheme.unit * 8
        Layout.alignment: Qt.AlignVCenter
        ToolTip.visible: hovered && ToolTip.text.length > 0
        ToolTip.delay: 600
        background: Rectangle {
            radius: KitTheme.radius
            color: letter.checked ? Qt.rgba(KitTheme.primaryColor.r, KitTheme.primaryColor.g, KitTheme.primaryColor.b, 0.25)
                 : letter.hovered ? KitTheme.hoverColor : "transparent"
            border.width: letter.checked ? 1 : 0
            border.color: KitTheme.primaryColor
        }
        contentItem: Text {
            text: letter.text
            font: letter.font
            color: letter.checked ? KitTheme.primaryColor : KitTheme.textColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 3
        spacing: KitTheme.unit * 2

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: KitTheme.unit * 22
            KitTextArea {
                id: textInput
                objectName: "textInput"
                placeholderText: qsTr("Type the text to place")
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize
                background: Rectangle {
                    radius: KitTheme.radius
                    color: KitTheme.windowColor
                    border.width: 1
                    border.color: textInput.activeFocus ? KitTheme.primaryColor : KitTheme.dividerColor
                }
                onTextChanged: panel.refresh()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            Choice {
                objectName: "textFont"
                Layout.fillWidth: true
                value: panel.fontFamily
                model: Qt.fontFamilies().map(f => ({ text: f, value: f }))
                onChosen: (value) => { panel.fontFamily = value; panel.refresh() }
            }
            KitSpinBox {
                objectName: "textSize"
                from: 4; to: 1000
                editable: true
                value: panel.fontSize
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Size in canvas pixels")
                onValueModified: { panel.fontSize = value; panel.refresh() }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit
            LetterToggle {
                objectName: "textBold"
                text: "B"
                font.bold: true
                font.pixelSize: KitTheme.fontPixelSize + 2
                ToolTip.text: qsTr("Bold")
                checked: panel.bold
                onToggled: { panel.bold = checked; panel.refresh() }
            }
            LetterToggle {
                objectName: "textItalic"
                text: "I"
                font.italic: true
                font.family: "DejaVu Serif"
                font.pixelSize: KitTheme.fontPixelSize + 2
                ToolTip.text: qsTr("Italic")
                checked: panel.italic
                onToggled: { panel.italic = checked; panel.refresh() }
            }
            Choice {
                objectName: "textLayout"
                Layout.leftMargin: KitTheme.unit * 2
                value: panel.horizontal
                model: [
                    { text: qsTr("Horizontal"), value: true },
                    { text: qsTr("Vertical"), value: false }
                ]
                onChosen: (value) => { panel.horizontal = value; panel.refresh() }
            }
            Choice {
                objectName: "textAlign"
                enabled: panel.horizontal
                value: panel.align
                model: [
                    { text: qsTr("Left"), value: 0 },
                    { text: qsTr("Centre"), value: 1 },
                    { text: qsTr("Right"), value: 2 }
                ]
                onChosen: (value) => { panel.align = value; panel.refresh() }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            OptionLabel { text: qsTr("Spacing") }
            KitSlider {
                objectName: "textSpacing"
                Layout.fillWidth: true
                focusPolicy: Qt.NoFocus
                from: 0; to: 2
                value: panel.spacing
                ToolTip.visible: pressed
                ToolTip.text: value.toFixed(2)
                onMoved: { panel.spacing = value; panel.refresh() }
            }
            OptionLabel { text: qsTr("Opacity") }
            KitSlider {
                objectName: "textOpacity"
                Layout.fillWidth: true
                focusPolicy: Qt.NoFocus
                from: 0.05; to: 1
                value: panel.textOpacity
                ToolTip.visible: pressed
                ToolTip.text: Math.round(value * 100) + "%"
                onMoved: { panel.textOpacity = value; panel.refresh() }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 2
            Rectangle {
                objectName: "textColour"
                implicitWidth: KitTheme.unit * 8
                implicitHeight: KitTheme.unit * 8
                radius: KitTheme.radius
                color: Qt.rgba(((panel.colour >> 16) & 0xFF) / 255, ((panel.colour >> 8) & 0xFF) / 255,
                               (panel.colour & 0xFF) / 255, 1)
                border.width: 1
                border.color: KitTheme.dividerColor
            }
            OptionLabel {
                Layout.fillWidth: true
                text: qsTr("The colour panel's colour")
                elide: Text.ElideRight
            }
            KitButton {
                objectName: "textClear"
                focusPolicy: Qt.NoFocus
                text: qsTr("Clear")
                enabled: textInput.text.length > 0
                onClicked: panel.clear()
            }
            KitButton {
                objectName: "textPlace"
                focusPolicy: Qt.NoFocus
                highlighted: true
                text: qsTr("Place")
                enabled: textInput.text.trim().length > 0
                onClicked: panel.placeRequested()
            }
        }
    }
}
