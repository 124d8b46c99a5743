import QtQuick
import QtQuick.Controls
import OrvKit
import orvina 1.0
import "panels"
import "panels/ColourRecents.js" as ColourRecents

// What the gradient tool asks of the window: a tapped stop gets a colour
// editor next to it, a secondary press on an inner stop offers to remove it.
// A tap on the gradient's line adds a stop in the engine, which then reports
// it as tapped.
Item {
    id: stops

    // The canvas item whose gradient callbacks are answered.
    property Item paintView: null

    function toArgb(c) {
        return ((Math.round(c.a * 255) << 24) | (Math.round(c.r * 255) << 16)
                | (Math.round(c.g * 255) << 8) | Math.round(c.b * 255)) >>> 0
    }
    function fromArgb(v) {
        const u = v >>> 0
        return Qt.rgba(((u >>> 16) & 255) / 255, ((u >>> 8) & 255) / 255, (u & 255) / 255, 1)
    }
    // The engine reports places in the canvas item's own coordinates, as it
    // gets its input. The popups' margins keep them inside the window: their
    // size is only known once their rows are laid out.
    function placeAt(popup, x, y) {
        const at = stops.paintView ? stops.mapFromItem(stops.paintView, x, y) : Qt.point(x, y)
        popup.x = at.x + KitTheme.unit * 4
        popup.y = at.y + KitTheme.unit * 4
    }

    function editStop(id, colour, alpha, x, y) {
        removeMenu.close()
        editor.stopId = id
        editor.stopColour = fromArgb(colour)
        editor.stopAlpha = alpha
        editor.choices = [
            fromArgb(PaintCommonManager.getColor(true)),
            fromArgb(PaintCommonManager.getColor(false)),
            Qt.rgba(0, 0, 0, 1),
            Qt.rgba(1, 1, 1, 1)
        ].concat(ColourRecents.list().map((name) => Qt.color(name)))
        placeAt(editor, x, y)
        editor.open()
    }
    function offerRemoval(id, x, y) {
        editor.close()
        removeMenu.stopId = id
        placeAt(removeMenu, x, y)
        removeMenu.open()
    }
    function setStop(colour, alpha) {
        editor.stopColour = colour
        editor.stopAlpha = alpha
        DraftToolManager.setGradientFillCtrl(editor.stopId, toArgb(Qt.rgba(colour.r, colour.g, colour.b, 1)), alpha)
    }

    Connections {
        target: stops.paintView
        function onSelectGradientFillCtrl(id, colour, alpha, x, y) { stops.editStop(id, colour, alpha, x, y) }
        function onShowRemoveGradientFillCtrlView(id, x, y) { stops.offerRemoval(id, x, y) }
        // Another tool has no stops to edit.
        function onToolIdChanged(toolId) {
            if (toolId !== 14) {
                editor.close()
                removeMenu.close()
            }
        }
    }

    Popup {
        id: editor
        objectName: "gradientStopEditor"
        margins: KitTheme.unit
        property int stopId: -1
        property color stopColour: "#000000"
        property real stopAlpha: 1
        property var choices: []
        padding: KitTheme.unit * 3
        width: KitTheme.unit * 40 + 2 * padding
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            radius: KitTheme.radius * 2
            color: KitTheme.surfaceColor
            border.width: 1
            border.color: KitTheme.dividerColor
        }
        contentItem: Column {
            spacing: KitTheme.unit * 2
            Flow {
                width: parent.width
                spacing: KitTheme.unit
                Repeater {
                    model: editor.choices
                    ColourSwatch {
                        required property var modelData
                        required property int index
                        objectName: "gradientStopColour_" + index
                        swatch: modelData
                        chosen: Qt.colorEqual(Qt.rgba(modelData.r, modelData.g, modelData.b, 1),
                                              Qt.rgba(editor.stopColour.r, editor.stopColour.g, editor.stopColour.b, 1))
                        onClicked: stops.setStop(modelData, editor.stopAlpha)
                    }
                }
            }
        }
    }

    Popup {
        id: removeMenu
        objectName: "gradientStopRemoval"
        margins: KitTheme.unit
        property int stopId: -1
        padding: KitTheme.unit
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            radius: KitTheme.radius * 2
            color: KitTheme.surfaceColor
            border.width: 1
            border.color: KitTheme.dividerColor
        }
        contentItem: Button {
            objectName: "gradientStopRemove"
            text: qsTr("Remove stop")
            focusPolicy: Qt.NoFocus
            onClicked: {
                DraftToolManager.removeGradientFillCtrl(removeMenu.stopId)
                removeMenu.close()
            }
        }
    }
}
