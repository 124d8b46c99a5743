// A shape opened from a recognised stroke: control points from the
// recognised geometry, the outline points that carry the drawn stroke's
// pressure, tilt and tapers, their redistribution after edits, the path
// built from them and the morph from the drawn stroke.
#include "ShapeModule.h"

#include "DrawModel.pb.h"
#include "Math.h"
#include "OrvViewLog.h"
#include "ShapeMorph.h"
#include "ShapeOutlineLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

void ShapeModule::clearRecognition()
{
    outlineView.clear();
    outlineCanvas.clear();
    outlinePressure.clear();
    outlineSecondary.clear();
    outlineTilt.clear();
    outlineTaper.clear();
    outlineTaper2.clear();
    ellipseGuide.clear();
    outlineVertices.clear();
    outlineStartVertex = -1;
    outlineStartFraction = 0;
    ellipseStartFraction = -1.0;
    ellipseForward = true;
    majorArcFromSecondEnd = false;
    turns = 1.0;
    keepOutline = false;
    if (morph)
        morph->clear();
}

void ShapeModule::setRecognizedShape(ShapeType type, const QList<OrvPoint>* vertices, float angleDeg,
                                     DrawLine* record, const QList<OrvPoint>* outline, double outlineTurns,
                                     StrokePathSet* drawnPaths, const QList<QList<float>>& savedTapers)
{
    shapeType = type;
    editState = kOpen;
    strokeRecord = record;
    prepareStroke();
    clearRecognition();

    if (outline)
        outlineView = *outline;
    for (const OrvPoint& p : std::as_const(outlineView)) {
        outlinePressure.append(p.pressure);
        outlineSecondary.append(p.secondaryPressure < 0 ? p.pressure : p.secondaryPressure);
    }

    if (drawnPaths) {
        const OrvPath& drawn = drawnPaths->primary();
        outlineTilt = shapeoutline::resampleChannel(drawn, shapeoutline::Channel::Tilt, outlineView);
        if (!line2ShapeSupportPress || line2ShapeSupportPress()) {
            outlineTaper = shapeoutline::resampleChannel(drawn, shapeoutline::Channel::Taper, outlineView);
            outlineTaper2 = shapeoutline::resampleChannel(drawn, shapeoutline::Channel::Taper2, outlineView);
        }
        // The taper the view laid on for the resampling goes; the drawn
        // points get their own values back for the morph.
        for (int k = 0; k < std::min<int>(int(savedTapers.size()), 3); ++k) {
            OrvPath& path = drawnPaths->pathAt(k);
            const QList<float>& pairs = savedTapers[k];
            const int count = std::min(path.pointCount(), int(pairs.size() / 2));
            for (int j = 0; j < count; ++j) {
                OrvPoint& p = path.pointAt(j);
                p.mainTaper = pairs[2 * j];
                p.assistTaper = pairs[2 * j + 1];
            }
        }
    }

    turns = outlineTurns;
    keepOutline = true;
    updateLinePointsCanvas();

    QList<OrvPoint> verticesCanvas;
    if (vertices) {
        for (const OrvPoint& v : *vertices)
            verticesCanvas.append(toCanvas(v.x, v.y));
    }
    if (type == ShapeType::Polygon)
        edgeCount = int(verticesCanvas.size());
    ctrlCanvas = shapeoutline::initialControlPoints(type, verticesCanvas, outlineCanvas);
    const int wanted = type == ShapeType::Rectangle ? 8
        : (type == ShapeType::Ellipse || type == ShapeType::MajorArc) ? 4
        : type == ShapeType::MinorArc ? 3
        : type == ShapeType::Polygon ? 6
        : 2;
    if (ctrlCanvas.size() < wanted || (type == ShapeType::MajorArc && verticesCanvas.size() < 7)) {
        qCWarning(lcOrvView) << "setRecognizedShape: too few vertices for shape type" << int(type)
                             << "vertices=" << verticesCanvas.size();
        reset();
        return;
    }

    updateViewPositions();
    findLineStart();
    dragIndex = 0;
    // About the centre that updateViewPositions found.
    if (angleDeg != 0.0f)
        rotateShape(float(-angleDeg * Math::PI / 180.0), 0.0f);

    if (shapeType == ShapeType::MajorArc) {
        const shapeoutline::ArcChoice choice = shapeoutline::chooseArc(
            ctrlCanvas, verticesCanvas[4], verticesCanvas[5], verticesCanvas[6], outlineCanvas);
        if (choice.minor)
            shapeType = ShapeType::MinorArc;
        ctrlCanvas = choice.points;
    }

    updateViewPositions();
    if (shapeType == ShapeType::MinorArc && !outlinePressure.isEmpty()) {
        placeLinePointsOnMinorArc();
        updateLinePointsCanvas();
    }
    if (shapeType == ShapeType::MajorArc && ctrlCanvas.size() == 6 && !outlineCanvas.isEmpty()) {
        const OrvPoint& first = outlineCanvas[0];
        majorArcFromSecondEnd = first.distanceTo(ctrlCanvas[4].x, ctrlCanvas[4].y)
            > first.distanceTo(ctrlCanvas[5].x, ctrlCanvas[5].y);
    }
    if (shapeType == ShapeType::MinorArc)
        dragIndex = 1;
    if (standard && shapeType == ShapeType::Ellipse) {
        keepOutline = false;
        findEllipseStart();
    }

    editState = kDraggingPoint;
    curveState = kCurveDragging;
    dragOffsetX = 0;
    if (!keepOutline && !ctrlView.isEmpty() && !outlineView.isEmpty())
        updateViewPositions();
    const OrvPoint grabbed = ctrlView.value(dragIndex);
    // Dragging the grabbed point onto itself applies the constraints,
    // spreads the outline and builds the path.
    if (shapeType == ShapeType::Curve)
        curveDrag(grabbed.x, grabbed.y);
    else
        shapeTouchMove(grabbed.x, grabbed.y, false);
    keepOutline = false;

    if (shapeType == ShapeType::Ellipse && ellipseStartFraction < 0 && ctrlView.size() >= 4 && !outlineView.isEmpty())
        findEllipseStart();

    editState = kOpen;
    curveState = kCurveOpen;

    if (fromOneLineShape && drawnPaths && !outlineView.isEmpty()) {
        if (!morph)
            morph = std::make_shared<ShapeMorph>();
        if (morph->build(*drawnPaths, paths))
            paths.resetStrokeState();
    }
    if (onShapeChanged)
        onShapeChanged(false);
    requestRepaint();
}

void ShapeModule::updateLinePointsView()
{
    outlineView.resize(outlineCanvas.size());
    for (int i = 0; i < outlineCanvas.size(); ++i) {
        const OrvPoint at = toView(outlineCanvas[i].x, outlineCanvas[i].y);
        const float pressure = outlinePressure.value(i, outlineCanvas[i].pressure);
        OrvPoint p(at.x, at.y, pressure, 0.0f, outlineTilt.value(i, 0.0f), outlineSecondary.value(i, pressure));
        outlineView[i] = p;
    }
}

void ShapeModule::updateLinePointsCanvas()
{
    outlineCanvas.resize(outlineView.size());
    for (int i = 0; i < outlineView.size(); ++i) {
        const OrvPoint at = toCanvas(outlineView[i].x, outlineView[i].y);
        const float pressure = outlinePressure.value(i, outlineView[i].pressure);
        outlineCanvas[i] = OrvPoint(at.x, at.y, pressure, 0.0f, outlineTilt.value(i, 0.0f),
                                    outlineSecondary.value(i, pressure));
    }
}

void ShapeModule::findLineStart()
{
    if ((shapeType != ShapeType::Rectangle && shapeType != ShapeType::Polygon) || outlineCanvas.isEmpty())
        return;
    // Corners sit at the odd indices of a rectangle, vertices at the even
    // ones of a polygon.
    const int first = shapeType == ShapeType::Rectangle ? 1 : 0;
    QList<OrvPoint> vertices;
    for (int i = first; i < ctrlCanvas.size(); i += 2)
        vertices.append(ctrlCanvas[i]);
    if (vertices.size() < 2)
        return;
    const shapeoutline::LineStart start = shapeoutline::lineStart(outlineCanvas[0], vertices);
    outlineStartVertex = start.vertex;
    outlineStartFraction = start.fraction;
}

void ShapeModule::findEllipseStart()
{
    if (shapeType != ShapeType::Ellipse || keepOutline || ellipseStartFraction >= 0 || ctrlView.size() < 4
        || outlineView.isEmpty())
        return;
    const shapeoutline::EllipseStart start = shapeoutline::ellipseStart(ctrlView, outlineView, arcTable, arcTableFor);
    if (start.fraction < 0)
        return;
    ellipseStartFraction = start.fraction;
    ellipseForward = start.forward;
}

void ShapeModule::placeLinePointsOnEllipse()
{
    shapeoutline::spreadOnEllipse(outlineView, ctrlView, ellipseStartFraction, ellipseForward, turns, arcTable,
                                  arcTableFor);
}

void ShapeModule::placeLinePointsOnMinorArc()
{
    shapeoutline::spreadOnMinorArc(outlineView, ctrlView);
}

void ShapeModule::placeLinePointsOnMajorArc()
{
    shapeoutline::spreadOnMajorArc(outlineView, ctrlView, majorArcFromSecondEnd);
}

void ShapeModule::redistributeLinePoints()
{
    if (outlineView.isEmpty())
        return;
    bool closedWalk = false;
    outlineVertices.clear();
    switch (shapeType) {
    case ShapeType::Ellipse:
        if (ctrlView.size() < 4 || keepOutline)
            return;
        placeLinePointsOnEllipse();
        updateLinePointsCanvas();
        return;
    case ShapeType::MinorArc:
        if (ctrlView.size() < 3 || keepOutline)
            return;
        placeLinePointsOnMinorArc();
        updateLinePointsCanvas();
        return;
    case ShapeType::MajorArc:
        if (ctrlView.size() < 6 || keepOutline)
            return;
        placeLinePointsOnMajorArc();
        updateLinePointsCanvas();
        return;
    case ShapeType::Line:
        outlineVertices = ctrlView.mid(0, 2);
        break;
    case ShapeType::Rectangle:
        for (int i = 1; i < ctrlView.size(); i += 2)
            outlineVertices.append(ctrlView[i]);
        closedWalk = true;
        break;
    case ShapeType::Polygon:
        for (int i = 0; i < ctrlView.size(); i += 2)
            outlineVertices.append(ctrlView[i]);
        closedWalk = true;
        break;
    case ShapeType::LineStrip:
        outlineVertices = ctrlView;
        closedWalk = closed;
        break;
    default:
        return;
    }
    shapeoutline::spreadOnPolyline(outlineView, outlineVertices, closedWalk, turns, outlineStartVertex,
                                   outlineStartFraction, &edgeLengths);
    updateLinePointsCanvas();
}

void ShapeModule::buildEllipseGuide()
{
    ellipseGuide.clear();
    if (shapeType != ShapeType::Ellipse || ctrlCanvas.size() != 4 || outlineCanvas.size() < 2)
        return;
    shapeoutline::GuideGeometry g;
    ellipseGuide = shapeoutline::buildEllipseGuide(ctrlCanvas, outlineCanvas, viewScale(), guideArcTable,
                                                   guideArcTableFor, g);
    guideCentre[0] = g.centre[0];
    guideCentre[1] = g.centre[1];
    guideU[0] = g.u[0];
    guideU[1] = g.u[1];
    guideV[0] = g.v[0];
    guideV[1] = g.v[1];
    guideCross = g.cross;
    guideTolSq = g.tolSq;
    guideBudget = g.budget;
    guideSource = g.source;
    guideLastAngle = g.lastAngle;
    guideArcStart = g.arcStart;
    guideArcSpan = g.arcSpan;
}

int ShapeModule::linePointCount() const
{
    return ellipseGuide.isEmpty() ? int(outlineCanvas.size()) : int(ellipseGuide.size() / 3);
}

OrvPoint ShapeModule::linePointAt(int i) const
{
    if (ellipseGuide.isEmpty())
        return outlineCanvas.value(i);
    const double z = ellipseGuide[3 * i + 2];
    const int base = std::clamp(int(z), 0, int(outlineCanvas.size()) - 1);
    OrvPoint p = outlineCanvas[base];
    p.x = ellipseGuide[3 * i];
    p.y = ellipseGuide[3 * i + 1];
    const float secondary = p.secondaryPressure < 0 ? p.pressure : p.secondaryPressure;
    p.secondaryPressure = secondary;
    if (base + 1 < outlineCanvas.size()) {
        const OrvPoint& next = outlineCanvas[base + 1];
        const float t = float(z - base);
        const float nextSecondary = next.secondaryPressure < 0 ? next.pressure : next.secondaryPressure;
        p.pressure += (next.pressure - p.pressure) * t;
        p.secondaryPressure = secondary + (nextSecondary - secondary) * t;
        p.tiltAngle += (next.tiltAngle - p.tiltAngle) * t;
    }
    return p;
}

float ShapeModule::lineValueAt(const QList<float>& list, int i, float defaultValue) const
{
    const double z = ellipseGuide.isEmpty() ? double(i) : double(ellipseGuide.value(3 * i + 2, float(i)));
    return shapeoutline::valueAtIndex(list, z, defaultValue);
}

void ShapeModule::rebuildLinePath()
{
    buildEllipseGuide();
    paths.reset();
    if (outlineCanvas.isEmpty() || !strokeRecord)
        return;
    const int ver = strokeRecord->ver();
    const int n = linePointCount();
    const auto taper = [this](int i) { return lineValueAt(outlineTaper, i, 1.0f); };
    const auto taper2 = [this](int i) { return lineValueAt(outlineTaper2, i, 1.0f); };
    const OrvPoint first = linePointAt(0);
    paths.setStartPointEx(first.x, first.y, first.pressure, 0.0f, first.tiltAngle, first.secondaryPressure);
    for (int i = 1; i < n; ++i) {
        const OrvPoint p = linePointAt(i);
        PathInputPoint in;
        in.x = p.x;
        in.y = p.y;
        in.rotation = 0.0f;
        in.mode = ver;
        in.pressure = p.pressure;
        in.tilt = p.tiltAngle;
        in.mainTaperFrom = taper(i - 1);
        in.mainTaperTo = taper(i);
        in.dualTaperFrom = taper2(i - 1);
        in.dualTaperTo = taper2(i);
        in.secondary = p.secondaryPressure;
        paths.addPointFull(in);
    }
    if (!outlineTaper.isEmpty() || !outlineTaper2.isEmpty()) {
        OrvPoint last = linePointAt(n - 1);
        last.rotAngle = 0.0f;
        last.mainTaper = taper(n - 1);
        last.assistTaper = taper2(n - 1);
        paths.appendPointIfNew(last);
    }
}

void ShapeModule::fillShapeInfoTapers(ShapeInfo& info, int count) const
{
    if (count != linePointCount())
        return;
    if (!outlineTaper.isEmpty() && outlineTaper.size() == outlineCanvas.size()) {
        for (int i = 0; i < count; ++i)
            info.add_tapers(lineValueAt(outlineTaper, i, 1.0f));
    }
    if (!outlineTaper2.isEmpty() && outlineTaper2.size() == outlineCanvas.size()) {
        for (int i = 0; i < count; ++i)
            info.add_tapers2(lineValueAt(outlineTaper2, i, 1.0f));
    }
}

double ShapeModule::polygonStep() const
{
    const double step = 2.0 * Math::PI / std::max(edgeCount, 1);
    if (!hasOutline())
        return step;
    QList<OrvPoint> vertices;
    for (int i = 0; i < ctrlView.size(); i += 2)
        vertices.append(ctrlView[i]);
    double sum = 0;
    for (int k = 1; k + 1 < vertices.size(); ++k) {
        const double x1 = double(vertices[k].x) - vertices[0].x, y1 = double(vertices[k].y) - vertices[0].y;
        const double x2 = double(vertices[k + 1].x) - vertices[0].x, y2 = double(vertices[k + 1].y) - vertices[0].y;
        sum += x1 * y2 - y1 * x2;
    }
    return sum > 0 ? -step : step;
}

bool ShapeModule::morphIsRunning() const
{
    return morph && morph->isRunning();
}

bool ShapeModule::advanceMorph()
{
    return morph && morph->step();
}

void ShapeModule::finishMorph()
{
    if (morph)
        morph->finish();
}
