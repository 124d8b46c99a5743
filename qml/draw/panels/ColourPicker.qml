import QtQuick
import QtQuick.Shapes
import OrvKit
import orvina 1.0

// The hue ring with a saturation/value shape inside it: a square, a
// triangle or a disc. A press on the ring picks the hue, a press inside
// picks saturation and value; a drag keeps to where it began. Colours are
// read from the same geometry the images are drawn with, so the colour
// picked is the colour shown under the pointer.
Item {
    id: picker
    objectName: "colourPicker"

    // Draws the images and reads colours back from them.
    property alias impl: viewImpl
    // 0 square, 1 triangle, 2 disc.
    property int shape: 0
    property real hue: 0
    property real sat: 0
    property real val: 0
    // Bumped when the colour space changed: images and ring are drawn again.
    property int imageRevision: 0

    signal picked(real hue, real sat, real val)
    signal committed()

    readonly property real size: Math.min(width, height)
    readonly property real ringWidth: Math.max(KitTheme.unit * 3, Math.round(size * 0.09))
    readonly property real innerRadius: size / 2 - ringWidth
    readonly property real gap: KitTheme.unit * 2
    readonly property real discSize: Math.max(1, 2 * (innerRadius - gap))
    readonly property real squareSize: Math.max(1, (innerRadius - gap) * Math.SQRT2)
    readonly property real boxSize: shape === 0 ? squareSize : discSize
    readonly property int hueDegrees: Math.round(hue * 360) % 360
    readonly property var ringColours: (imageRevision, impl.getHueRingColors(360))
    readonly property var svImage: {
        const h = (imageRevision, hueDegrees / 360)
        return shape === 0 ? impl.getSVImage(h) : shape === 1 ? impl.getTriangleSVImage(h) : impl.getCircleSVImage(h)
    }

    // The triangle as the picker image draws it, in its 150 x 150 pixels:
    // corner A (black) bottom left, B (white) top left, C (pure hue) right.
    readonly property real triAx: -37.5
    readonly property real triAy: 64.951904
    readonly property real triSide: 129.90381

    implicitWidth: 240
    implicitHeight: 240

    function clamp(v, lo, hi) { return Math.max(lo, Math.min(hi, v)) }

    function triangleSV(k, i) {
        let x = (k - 75) - triAx
        let y = (i - 75) - triAy
        if (Math.abs(x) < 1e-4) x = 0
        if (Math.abs(y) < 1e-4) y = 0
        const third = Math.PI / 3
        const t = Math.PI - Math.atan2(x, y)
        const f = t > Math.PI ? 1e-5 : Math.min(third, t)
        const s = Math.max(f / third, 1e-5)
        const hmax = Math.sqrt(3) * 0.5 / Math.cos(Math.abs(f - Math.PI / 6)) * triSide
        const dist = Math.sqrt(Math.pow(Math.min(0, y), 2) + x * x)
        return { s: clamp(s, 0, 1), v: clamp(Math.min(hmax, dist) / hmax, 0, 1) }
    }

    function trianglePoint(s, v) {
        const f = s * Math.PI / 3
        const hmax = Math.sqrt(3) * 0.5 / Math.cos(Math.abs(f - Math.PI / 6)) * triSide
        const d = v * hmax
        const phi = Math.PI - f
        return Qt.point((triAx + d * Math.sin(phi) + 75) / 150, (triAy + d * Math.cos(phi) + 75) / 150)
    }

    // Where the marker of the current saturation and value sits, in the
    // shape's box.
    function markerPoint() {
        if (shape === 0)
            return Qt.point(sat * squareSize, (1 - val) * squareSize)
        if (shape === 1) {
            const p = trianglePoint(sat, val)
            return Qt.point(p.x * discSize, p.y * discSize)
        }
        return impl.getPoint(sat, val, discSize)
    }

    function pickRing(x, y) {
        let a = Math.atan2(y - height / 2, x - width / 2) * 180 / Math.PI
        if (a < 0)
            a += 360
        // The ring runs clockwise from cyan at the right.
        const degrees = (Math.round(a) + 180) % 360
        picked(degrees / 360, sat, val)
    }

    function pickShape(x, y) {
        const bx = x - (width - boxSize) / 2
        const by = y - (height - boxSize) / 2
        if (shape === 0) {
            const column = clamp(Math.floor(bx / squareSize * 100), 0, 99)
            const row = clamp(Math.floor(by / squareSize * 100), 0, 99)
            picked(hueDegrees / 360, column / 100, 1 - row / 100)
        } else if (shape === 1) {
            const sv = triangleSV(bx / discSize * 150, by / discSize * 150)
            picked(hueDegrees / 360, sv.s, sv.v)
        } else {
            // Held inside the disc: the image is undefined outside it.
            const r = discSize / 2
            let dx = bx - r
            let dy = by - r
            const d = Math.sqrt(dx * dx + dy * dy)
            const limit = Math.max(0, r - 1.5)
            if (d > limit && d > 0) {
                dx *= limit / d
                dy *= limit / d
            }
            const fx = clamp((r + dx) / discSize, 0, 0.99)
            const fy = clamp((r + dy) / discSize, 0, 0.99)
            picked(hueDegrees / 360, impl.getS(fx, fy), impl.getV(fx, fy))
        }
    }

    DrawColorViewImpl {
        id: viewImpl
    }

    DrawHueRing {
        id: ring
        objectName: "hueRing"
        z: 1
        anchors.centerIn: parent
        width: picker.size
        height: picker.size
        ringWidth: picker.ringWidth
        colors: picker.ringColours
    }

    Rectangle {
        id: hueMarker
        z: 2
        readonly property real angle: ((picker.hueDegrees - 180 + 360) % 360) * Math.PI / 180
        readonly property real radius0: picker.size / 2 - picker.ringWidth / 2
        width: picker.ringWidth - 2
        height: width
        radius: width / 2
        x: picker.width / 2 + radius0 * Math.cos(angle) - width / 2
        y: picker.height / 2 + radius0 * Math.sin(angle) - height / 2
        color: "transparent"
        border.width: 2
        border.color: "#FFFFFF"

        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            radius: width / 2
            color: "transparent"
            border.width: 1
            border.color: "#000000"
        }
    }

    Item {
        id: box
        objectName: "colourShape"
        anchors.centerIn: parent
        width: picker.boxSize
        height: picker.boxSize

        ImageItem {
            id: shapeImage
            anchors.fill: parent
            source: picker.svImage
        }

        // The triangle and the disc are cut out of their square images by
        // covering the rest in the panel's colour; the ring lies on top.
        Shape {
            id: triangleCover
            anchors.fill: parent
            visible: picker.shape === 1
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                fillRule: ShapePath.OddEvenFill
                strokeWidth: -1
                fillColor: KitTheme.surfaceColor
                startX: -1; startY: -1
                PathLine { x: triangleCover.width + 1; y: -1 }
                PathLine { x: triangleCover.width + 1; y: triangleCover.height + 1 }
                PathLine { x: -1; y: triangleCover.height + 1 }
                PathLine { x: -1; y: -1 }
                PathMove {
                    x: (picker.triAx + 75) / 150 * triangleCover.width
                    y: (picker.triAy + 75) / 150 * triangleCover.height
                }
                PathLine {
                    x: (picker.triAx + 75) / 150 * triangleCover.width
                    y: (-picker.triAy + 75) / 150 * triangleCover.height
                }
                PathLine { x: triangleCover.width; y: triangleCover.height / 2 }
                PathLine {
                    x: (picker.triAx + 75) / 150 * triangleCover.width
                    y: (picker.triAy + 75) / 150 * triangleCover.height
                }
            }
        }

        Shape {
            id: discCover
            anchors.fill: parent
            visible: picker.shape === 2
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                fillRule: ShapePath.OddEvenFill
                strokeWidth: -1
                fillColor: KitTheme.surfaceColor
                startX: -1; startY: -1
                PathLine { x: discCover.width + 1; y: -1 }
                PathLine { x: discCover.width + 1; y: discCover.height + 1 }
                PathLine { x: -1; y: discCover.height + 1 }
                PathLine { x: -1; y: -1 }
                PathMove { x: discCover.width - 1; y: discCover.height / 2 }
                PathArc {
                    x: 1; y: discCover.height / 2
                    radiusX: discCover.width / 2 - 1; radiusY: discCover.height / 2 - 1
                }
                PathArc {
                    x: discCover.width - 1; y: discCover.height / 2
                    radiusX: discCover.width / 2 - 1; radiusY: discCover.height / 2 - 1
                }
            }
        }

        Rectangle {
            readonly property point at: (picker.sat, picker.val, picker.shape, picker.boxSize, picker.markerPoint())
            width: KitTheme.unit * 3
            height: width
            radius: width / 2
            x: at.x - width / 2
            y: at.y - height / 2
            color: "transparent"
            border.width: 2
            border.color: picker.val > 0.6 && picker.sat < 0.4 ? "#000000" : "#FFFFFF"
        }
    }

    MouseArea {
        id: pointer
        property bool onRing: false
        anchors.fill: parent
        preventStealing: true
        onPressed: (mouse) => {
            const dx = mouse.x - width / 2
            const dy = mouse.y - height / 2
            const r = Math.sqrt(dx * dx + dy * dy)
            if (r > picker.size / 2) {
                mouse.accepted = false
                return
            }
            onRing = r >= picker.innerRadius - picker.gap / 2
            if (onRing)
                picker.pickRing(mouse.x, mouse.y)
            else
                picker.pickShape(mouse.x, mouse.y)
        }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            if (onRing)
                picker.pickRing(mouse.x, mouse.y)
            else
                picker.pickShape(mouse.x, mouse.y)
        }
        onReleased: picker.committed()
    }
}
