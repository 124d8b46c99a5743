import QtQuick
import OrvKit
import orvina

// A scribble area for trying the pen: the trail is drawn as thick as the
// pressure the curve makes of the pen's, and the readout shows the value
// and the kind of device.
Item {
    id: area

    readonly property alias pad: pad
    // How thick the trail is at full pressure.
    readonly property real maxWidth: KitTheme.unit * 4
    readonly property int maxSamples: 4000
    // Strokes as lists of {x, y, p}; p in 0..100.
    property var strokes: []
    // The array above changes in place; this tells bindings it did.
    property int strokeCount: 0

    function clear() {
        strokes = []
        strokeCount = 0
        canvas.requestPaint()
    }

    function deviceText(name) {
        switch (name) {
        case "Stylus": return qsTr("Pen")
        case "Eraser": return qsTr("Pen eraser")
        case "Touch": return qsTr("Touch")
        case "Mouse": return qsTr("Mouse")
        default: return ""
        }
    }

    function addSample(x, y) {
        if (strokes.length === 0)
            return
        const stroke = strokes[strokes.length - 1]
        stroke.push({ x: x, y: y, p: pad.pressure })
        let count = 0
        for (const s of strokes)
            count += s.length
        // Oldest strokes go first; one long stroke keeps its newest part.
        while (count > maxSamples && strokes.length > 1)
            count -= strokes.shift().length
        if (count > maxSamples)
            stroke.splice(0, count - maxSamples)
        strokeCount = strokes.length
        canvas.requestPaint()
    }

    implicitWidth: KitTheme.unit * 64
    implicitHeight: KitTheme.unit * 64

    Rectangle {
        anchors.fill: parent
        radius: KitTheme.radius
        color: KitTheme.inputColor
        border.width: 1
        border.color: pad.pressed ? KitTheme.focusBorderColor : KitTheme.borderColor
    }

    KitText {
        anchors.centerIn: parent
        width: parent.width - KitTheme.unit * 8
        horizontalAlignment: Text.AlignHCenter
        visible: area.strokeCount === 0
        color: KitTheme.secondaryTextColor
        text: qsTr("Draw here to try the pressure")
    }

    KitCanvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = KitTheme.textColor
            ctx.lineCap = "round"
            for (const stroke of area.strokes) {
                for (let i = 1; i < stroke.length; ++i) {
                    const a = stroke[i - 1]
                    const b = stroke[i]
                    ctx.lineWidth = Math.max(0.5, (a.p + b.p) / 200 * area.maxWidth)
                    ctx.beginPath()
                    ctx.moveTo(a.x, a.y)
                    ctx.lineTo(b.x, b.y)
                    ctx.stroke()
                }
            }
        }
    }

    PressureTestPad {
        id: pad
        objectName: "pressureTestPad"
        anchors.fill: parent

        // Sees the pointer beside the pad's own handling, which keeps the
        // press for itself.
        PointHandler {
            id: tracker
            acceptedButtons: Qt.LeftButton
            acceptedDevices: PointerDevice.AllDevices
            onActiveChanged: {
                if (active) {
                    area.strokes.push([])
                    area.addSample(point.position.x, point.position.y)
                }
            }
            onPointChanged: {
                if (active)
                    area.addSample(point.position.x, point.position.y)
            }
        }
        // The pad reports the pressure after the sample was taken.
        onPressureChanged: {
            if (!pressed || area.strokes.length === 0)
                return
            const stroke = area.strokes[area.strokes.length - 1]
            if (stroke.length > 0)
                stroke[stroke.length - 1].p = pressure
        }
    }

    Row {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: KitTheme.unit * 2
        spacing: KitTheme.unit * 2

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: KitTheme.unit * 20
            height: KitTheme.unit
            radius: height / 2
            color: KitTheme.dividerColor
            Rectangle {
                width: parent.width * pad.pressure / 100
                height: parent.height
                radius: parent.radius
                color: KitTheme.primaryColor
            }
        }
        KitText {
            objectName: "pressureReadout"
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: KitTheme.smallPixelSize
            color: KitTheme.secondaryTextColor
            wrapMode: Text.NoWrap
            text: pad.pressed ? qsTr("%1 %2%").arg(area.deviceText(pad.deviceType)).arg(pad.pressure)
                              : qsTr("Pressure %1%").arg(pad.pressure)
        }
    }
}
