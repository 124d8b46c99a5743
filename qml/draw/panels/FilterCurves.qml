import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import orvina 1.0
import OrvKit

// The curves filter's editor: one tone curve per channel (all, red, green,
// blue). Click to add a point, drag to move it, double-click to remove it
// (a curve keeps at least its two ends; at most 16 points). Every edit
// rewrites the channel's table in the filter record; edited() asks the
// panel to send it to the engine.
ColumnLayout {
    id: editor

    readonly property var channels: [rgb, red, green, blue]
    readonly property var channelColours: [KitTheme.textColor, "#E0443E", "#3CB371", "#3C8CE0"]
    readonly property var current: channels[channelBox.currentIndex]
    readonly property int maxPoints: 16
    readonly property real grabRadius: 8
    property int dragIndex: -1

    signal edited()

    function reset() {
        for (var i = 0; i < channels.length; ++i) {
            channels[i].ctrlPts = [Qt.point(0, 0), Qt.point(255, 255)]
            channels[i].selectedCtrlPtIdx = -1
            channels[i].buildSpline()
        }
        plot.requestPaint()
    }

    function commit(points) {
        current.ctrlPts = points
        current.buildSpline()
        plot.requestPaint()
        edited()
    }

    // The current channel's points as a plain array to edit.
    function points() {
        var src = current.ctrlPts
        var out = []
        for (var i = 0; i < src.length; ++i)
            out.push(Qt.point(src[i].x, src[i].y))
        return out
    }

    // The index of the point under (x, y) in the plot, or -1.
    function pointAt(x, y) {
        var pts = points()
        for (var i = 0; i < pts.length; ++i) {
            var dx = current.splineX2PtX(pts[i].x) - x
            var dy = current.splineY2PtY(pts[i].y) - y
            if (dx * dx + dy * dy <= grabRadius * grabRadius)
                return i
        }
        return -1
    }

    function clampPoint(index, sx, sy) {
        var pts = points()
        var lo = index > 0 ? pts[index - 1].x + 1 : 0
        var hi = index < pts.length - 1 ? pts[index + 1].x - 1 : 255
        return Qt.point(Math.max(lo, Math.min(hi, sx)), Math.max(0, Math.min(255, sy)))
    }

    spacing: KitTheme.unit * 2

    ChannelData { id: rgb; objectName: "rgbChannel"; channel: 0; padding: 0; contentWidthPx: 255; contentHeightPx: 255 }
    ChannelData { id: red; objectName: "redChannel"; channel: 1; padding: 0; contentWidthPx: 255; contentHeightPx: 255 }
    ChannelData { id: green; objectName: "greenChannel"; channel: 2; padding: 0; contentWidthPx: 255; contentHeightPx: 255 }
    ChannelData { id: blue; objectName: "blueChannel"; channel: 3; padding: 0; contentWidthPx: 255; contentHeightPx: 255 }

    KitComboBox {
        id: channelBox
        objectName: "filterCurvesChannel"
        Layout.fillWidth: true
        model: [qsTr("All channels"), qsTr("Red"), qsTr("Green"), qsTr("Blue")]
        onActivated: plot.requestPaint()
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 255
        Layout.preferredHeight: 255
        color: KitTheme.windowColor
        border.width: 1
        border.color: KitTheme.dividerColor

        KitCanvas {
            id: plot
            objectName: "filterCurvesPlot"
            anchors.fill: parent

            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = KitTheme.dividerColor
                ctx.lineWidth = 1
                for (var g = 1; g < 4; ++g) {
                    ctx.beginPath()
                    ctx.moveTo(g * width / 4, 0)
                    ctx.lineTo(g * width / 4, height)
                    ctx.moveTo(0, g * height / 4)
                    ctx.lineTo(width, g * height / 4)
                    ctx.stroke()
                }
                var ch = editor.current
                var all = ch.allPts
                ctx.strokeStyle = editor.channelColours[channelBox.currentIndex]
                ctx.lineWidth = 2
                ctx.beginPath()
                if (all.length > 0) {
                    for (var i = 0; i < all.length; ++i) {
                        var px = ch.splineX2PtX(all[i].x)
                        var py = ch.splineY2PtY(all[i].y)
                        if (i === 0)
                            ctx.moveTo(px, py)
                        else
                            ctx.lineTo(px, py)
                    }
                } else {
                    ctx.moveTo(0, height)
                    ctx.lineTo(width, 0)
                }
                ctx.stroke()
                var pts = ch.ctrlPts
                for (var k = 0; k < pts.length; ++k) {
                    ctx.beginPath()
                    ctx.fillStyle = k === ch.selectedCtrlPtIdx ? KitTheme.primaryColor : KitTheme.surfaceColor
                    ctx.arc(ch.splineX2PtX(pts[k].x), ch.splineY2PtY(pts[k].y), 5, 0, 2 * Math.PI)
                    ctx.fill()
                    ctx.stroke()
                }
            }

            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onPressed: function(mouse) {
                    var ch = editor.current
                    var hit = editor.pointAt(mouse.x, mouse.y)
                    if (hit < 0) {
                        var pts = editor.points()
                        if (pts.length >= editor.maxPoints)
                            return
                        var sx = Math.round(ch.ptX2SplineX(mouse.x))
                        var sy = ch.ptY2SplineY(mouse.y)
                        for (var i = 0; i < pts.length; ++i) {
                            if (Math.abs(pts[i].x - sx) < 1)
                                return
                        }
                        pts.push(Qt.point(sx, sy))
                        pts.sort(function(a, b) { return a.x - b.x })
                        for (var j = 0; j < pts.length; ++j) {
                            if (pts[j].x === sx)
                                hit = j
                        }
                        editor.commit(pts)
                    }
                    ch.selectedCtrlPtIdx = hit
                    editor.dragIndex = hit
                    plot.requestPaint()
                }
                onPositionChanged: function(mouse) {
                    if (editor.dragIndex < 0)
                        return
                    var ch = editor.current
                    var pts = editor.points()
                    pts[editor.dragIndex] = editor.clampPoint(editor.dragIndex, ch.ptX2SplineX(mouse.x),
                                                              ch.ptY2SplineY(mouse.y))
                    editor.commit(pts)
                }
                onReleased: editor.dragIndex = -1
                onDoubleClicked: function(mouse) {
                    var ch = editor.current
                    var hit = editor.pointAt(mouse.x, mouse.y)
                    var pts = editor.points()
                    if (hit < 0 || pts.length <= 2)
                        return
                    pts.splice(hit, 1)
                    ch.selectedCtrlPtIdx = -1
                    editor.dragIndex = -1
                    editor.commit(pts)
                }
            }
        }
    }

    KitButton {
        objectName: "filterCurvesReset"
        Layout.alignment: Qt.AlignRight
        text: qsTr("Reset curve")
        onClicked: editor.commit([Qt.point(0, 0), Qt.point(255, 255)])
    }
}
