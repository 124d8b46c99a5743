import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0

// The canvas-size editor: the engine shows the new frame on the canvas and
// reports it; the fields and the frame follow each other.
Rectangle {
    id: sizeBar

    property int canvasWidth: 0
    property int canvasHeight: 0
    property bool keepRatio: false
    property bool snap: false
    // The editor was ended (applied or cancelled).
    signal finished()

    // A frame the engine reports.
    function engineChanged(w, h, keep, align) {
        canvasWidth = w
        canvasHeight = h
        keepRatio = keep
        snap = align
    }
    function send() {
        DraftPaintManager.setChangeCanvasParams(canvasWidth, canvasHeight, keepRatio, snap)
    }

    implicitWidth: row.implicitWidth + KitTheme.unit * 6
    implicitHeight: KitTheme.unit * 12
    radius: KitTheme.radius * 2
    color: KitTheme.surfaceColor
    border.width: 1
    border.color: KitTheme.dividerColor

    component Size: KitSpinBox {
        from: 1
        to: 16384
        editable: true
        implicitWidth: KitTheme.unit * 30
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: KitTheme.unit * 2

        KitText { text: qsTr("Width"); wrapMode: Text.NoWrap }
        Size {
            objectName: "canvasSizeWidth"
            value: sizeBar.canvasWidth
            onValueModified: {
                if (sizeBar.keepRatio && sizeBar.canvasWidth > 0)
                    sizeBar.canvasHeight = Math.max(1, Math.round(value * sizeBar.canvasHeight / sizeBar.canvasWidth))
                sizeBar.canvasWidth = value
                sizeBar.send()
            }
        }
        KitText { text: qsTr("Height"); wrapMode: Text.NoWrap }
        Size {
            objectName: "canvasSizeHeight"
            value: sizeBar.canvasHeight
            onValueModified: {
                if (sizeBar.keepRatio && sizeBar.canvasHeight > 0)
                    sizeBar.canvasWidth = Math.max(1, Math.round(value * sizeBar.canvasWidth / sizeBar.canvasHeight))
                sizeBar.canvasHeight = value
                sizeBar.send()
            }
        }
        KitCheckBox {
            text: qsTr("Keep ratio")
            checked: sizeBar.keepRatio
            onToggled: { sizeBar.keepRatio = checked; sizeBar.send() }
        }
        KitCheckBox {
            text: qsTr("Snap")
            checked: sizeBar.snap
            onToggled: { sizeBar.snap = checked; sizeBar.send() }
        }
        KitButton {
            text: qsTr("Reset")
            onClicked: DraftPaintManager.resetChangeCanvas()
        }
        KitButton {
            objectName: "canvasSizeApply"
            text: qsTr("Apply")
            highlighted: true
            onClicked: {
                sizeBar.send()
                DraftPaintManager.endChangeCanvas(true)
                sizeBar.finished()
            }
        }
        KitButton {
            text: qsTr("Cancel")
            onClicked: {
                DraftPaintManager.endChangeCanvas(false)
                sizeBar.finished()
            }
        }
    }
}
