// Where the shape tool meets shapes opened from recognised strokes: the
// outline points, their path and the morph belong to the recognition side;
// these calls are the only places the tool reaches them.

#include "ShapeModule.h"

#include <cmath>

namespace shapegeom {
OrvPoint rotateAbout(const OrvPoint& p, const OrvPoint& c, double delta);
} // namespace shapegeom

bool ShapeModule::hasRecognizedOutline() const { return hasOutline(); }

bool ShapeModule::keepsRecognizedOutline() const { return keepOutline; }

double ShapeModule::polygonAngleStep() const { return polygonStep(); }

void ShapeModule::refreshRecognizedOutlineView()
{
    if (hasOutline())
        updateLinePointsView();
}

void ShapeModule::afterControlPointDrag()
{
    if (!outlinePressure.isEmpty())
        redistributeLinePoints();
}

void ShapeModule::afterShapeMoved(float dx, float dy)
{
    if (!hasOutline())
        return;
    for (OrvPoint& p : outlineView) {
        p.x += dx;
        p.y += dy;
    }
    updateLinePointsCanvas();
}

void ShapeModule::afterShapeRotated(const OrvPoint& about, double delta)
{
    if (!hasOutline() || keepOutline)
        return;
    for (OrvPoint& p : outlineView) {
        const OrvPoint q = shapegeom::rotateAbout(p, about, delta);
        p.x = q.x;
        p.y = q.y;
    }
    updateLinePointsCanvas();
}

void ShapeModule::rebuildRecognizedPath() { rebuildLinePath(); }

QList<OrvPoint> ShapeModule::recognizedSubmitPoints()
{
    QList<OrvPoint> points;
    const int n = linePointCount();
    points.reserve(n);
    for (int i = 0; i < n; ++i)
        points.append(linePointAt(i));
    return points;
}

void ShapeModule::fillSubmittedTapers(ShapeInfo& info, int count) { fillShapeInfoTapers(info, count); }

void ShapeModule::clearRecognizedShape() { clearRecognition(); }

bool ShapeModule::morphRunning() const { return morphIsRunning(); }

bool ShapeModule::stepMorph() { return advanceMorph(); }

void ShapeModule::finishMorphIfRunning()
{
    if (!morphIsRunning())
        return;
    finishMorph();
    buildStroke();
    onShapeChanged(false);
    requestRepaint();
}
