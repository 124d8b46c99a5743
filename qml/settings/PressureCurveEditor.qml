import QtQuick
import OrvKit
import orvina

// The pen pressure curve: pen pressure in (left to right) against the
// strength a stroke gets (bottom to top). Press on the curve's square to add
// a point, drag a point to shape the curve, double-click a point to remove
// it. Every change rebuilds the engine's pressure table at once.
Item {
    id: editor

    // Margin that keeps the end points' handles inside the item.
    readonly property real inset: KitTheme.unit * 3
    readonly property int maxPoints: 16
    readonly property real grabDistance: KitTheme.unit * 3
    readonly property color curveColor: KitTheme.primaryColor
    readonly property color gridColor: KitTheme.dividerColor
    // The index being dragged, -1 when none.
    property int dragIndex: -1
    readonly property alias channel: channel

    // The user finished a change: the owner keeps the curve.
    signal edited()

    implicitWidth: KitTheme.unit * 64
    implicitHeight: KitTheme.unit * 64

    // "pressCurves" sends the table to the engine's pen pressure curve; a
    // brush's own curve is kept as its points, so its editor names another.
    property string tableName: "pressCurves"

    ChannelData {
        id: channel
        objectName: editor.tableName
        padding: editor.inset
        contentWidthPx: Math.max(1, editor.width - 2 * editor.inset)
        contentHeightPx: Math.max(1, editor.height - 2 * editor.inset)
        onAllPtsChanged: canvas.requestPaint()
        onSelectedCtrlPtIdxChanged: canvas.requestPaint()
    }

    // points: [{x, y}] in 0..255.
    function load(points) {
        const pts = []
        for (let i = 0; i < points.length; ++i)
            pts.push(Qt.point(points[i].x, points[i].y))
        channel.ctrlPts = pts
        channel.selectedCtrlPtIdx = -1
        channel.buildSpline()
    }

    function reset() {
        load([{ x: 0, y: 0 }, { x: 255, y: 255 }])
        edited()
    }

    function points() {
        const pts = channel.ctrlPts
        const out = []
        for (let i = 0; i < pts.length; ++i)
            out.push({ x: pts[i].x, y: pts[i].y })
        return out
    }

    // The 256 table entries as the engine's setter takes them: the curve's
    // output for each input, 0..1.
    function tableText() {
        const pts = channel.ctrlPts
        const first = pts[0]
        const last = pts[pts.length - 1]
        const values = []
        for (let j = 0; j < 256; ++j) {
            let v
            if (j < first.x)
                v = first.y
            else if (j >= last.x)
                v = last.y
            else
                v = Math.min(255, Math.max(0, channel.getValue(j)))
            values.push((v / 255).toFixed(6))
        }
        return values.join(",")
    }

    // A plain copy of the control points that can be edited and written back.
    function ctrl() {
        const pts = channel.ctrlPts
        const out = []
        for (let i = 0; i < pts.length; ++i)
            out.push(Qt.point(pts[i].x, pts[i].y))
        return out
    }

    function clamp(v, lo, hi) {
        return Math.min(hi, Math.max(lo, v))
    }

    function nearestPoint(px, py) {
        const pts = channel.ctrlPts
        let best = -1
        let bestDistance = grabDistance
        for (let i = 0; i < pts.length; ++i) {
            const dx = channel.splineX2PtX(pts[i].x) - px
            const dy = channel.splineY2PtY(pts[i].y) - py
            const d = Math.sqrt(dx * dx + dy * dy)
            if (d <= bestDistance) {
                best = i
                bestDistance = d
            }
        }
        return best
    }

    // Adds a point under the pointer; -1 when the curve is full or a point
    // already sits at that input.
    function addPoint(px, py) {
        const pts = ctrl()
        if (pts.length >= maxPoints)
            return -1
        const sx = Math.round(clamp(channel.ptX2SplineX(px), 0, 255))
        const sy = Math.round(clamp(channel.ptY2SplineY(py), 0, 255))
        let at = 0
        while (at < pts.length && pts[at].x < sx)
            ++at
        if ((at < pts.length && pts[at].x === sx) || at === 0 || at === pts.length)
            return -1
        pts.splice(at, 0, Qt.point(sx, sy))
        channel.ctrlPts = pts
        channel.buildSpline()
        return at
    }

    // Inputs stay strictly increasing: a point moves between its neighbours.
    function movePoint(index, px, py) {
        const pts = ctrl()
        const lo = index > 0 ? pts[index - 1].x + 1 : 0
        const hi = index < pts.length - 1 ? pts[index + 1].x - 1 : 255
        const sx = Math.round(clamp(channel.ptX2SplineX(px), lo, hi))
        const sy = Math.round(clamp(channel.ptY2SplineY(py), 0, 255))
        if (pts[index].x === sx && pts[index].y === sy)
            return
        pts[index] = Qt.point(sx, sy)
        channel.ctrlPts = pts
        channel.buildSpline()
    }

    // The two ends stay; at least two points are always left.
    function removePoint(index) {
        const pts = ctrl()
        if (index <= 0 || index >= pts.length - 1)
            return false
        pts.splice(index, 1)
        channel.ctrlPts = pts
        channel.selectedCtrlPtIdx = -1
        channel.buildSpline()
        return true
    }

    Rectangle {
        anchors.fill: parent
        radius: KitTheme.radius
        color: KitTheme.inputColor
        border.width: 1
        border.color: KitTheme.borderColor
    }

    KitCanvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const left = editor.inset
            const top = editor.inset
            const w = channel.contentWidthPx
            const h = channel.contentHeightPx

            ctx.strokeStyle = editor.gridColor
            ctx.lineWidth = 1
            ctx.beginPath()
            for (let i = 1; i < 4; ++i) {
                const gx = Math.round(left + w * i / 4) + 0.5
                const gy = Math.round(top + h * i / 4) + 0.5
                ctx.moveTo(gx, top)
                ctx.lineTo(gx, top + h)
                ctx.moveTo(left, gy)
                ctx.lineTo(left + w, gy)
            }
            ctx.stroke()
            // The straight line: pressure passed on unchanged.
            ctx.setLineDash([4, 4])
            ctx.beginPath()
            ctx.moveTo(left, top + h)
            ctx.lineTo(left + w, top)
            ctx.stroke()
            ctx.setLineDash([])

            const samples = channel.allPts
            if (samples.length > 1) {
                ctx.strokeStyle = editor.curveColor
                ctx.lineWidth = 2
                ctx.beginPath()
                for (let i = 0; i < samples.length; ++i) {
                    const x = channel.splineX2PtX(samples[i].x)
                    const y = channel.splineY2PtY(samples[i].y)
                    if (i === 0)
                        ctx.moveTo(x, y)
                    else
                        ctx.lineTo(x, y)
                }
                ctx.stroke()
            }

            const pts = channel.ctrlPts
            for (let i = 0; i < pts.length; ++i) {
                const selected = i === channel.selectedCtrlPtIdx
                ctx.beginPath()
                ctx.arc(channel.splineX2PtX(pts[i].x), channel.splineY2PtY(pts[i].y),
                        selected ? 6 : 5, 0, 2 * Math.PI)
                ctx.fillStyle = selected ? editor.curveColor : KitTheme.inputColor
                ctx.fill()
                ctx.lineWidth = 2
                ctx.strokeStyle = editor.curveColor
                ctx.stroke()
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        property bool changedByDrag: false

        onPressed: (mouse) => {
            let index = editor.nearestPoint(mouse.x, mouse.y)
            changedByDrag = false
            if (index < 0) {
                index = editor.addPoint(mouse.x, mouse.y)
                changedByDrag = index >= 0
            }
            editor.dragIndex = index
            channel.selectedCtrlPtIdx = index
        }
        onPositionChanged: (mouse) => {
            if (editor.dragIndex < 0)
                return
            editor.movePoint(editor.dragIndex, mouse.x, mouse.y)
            changedByDrag = true
        }
        onReleased: {
            editor.dragIndex = -1
            if (changedByDrag)
                editor.edited()
            changedByDrag = false
        }
        onDoubleClicked: (mouse) => {
            if (editor.removePoint(editor.nearestPoint(mouse.x, mouse.y)))
                editor.edited()
        }
    }
}
