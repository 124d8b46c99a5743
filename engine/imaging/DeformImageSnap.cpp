// Snapping while a deformation is dragged: the line guides of the reference
// rectangles, the angle guide of a press, and the correction move with the
// guide segments drawn for it.
#include "DeformImage.h"

#include "DisplayUnits.h"
#include "Math.h"
#include "PaintContext.h"
#include "SnapAlignment.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace {
// No move on that axis; a guide's signed offset turns it into either sign.
bool isNone(float v) { return std::abs(v) == AlignmentLine::kNoMove; }

void resetGuide(AlignmentLine& g)
{
    g.type = kAlignNone;
    g.distX = g.distY = 0.0f;
    g.towardX = g.towardY = false;
    g.inside = false;
}
} // namespace

bool ImgDeformation::angleSnapOpen() const
{
    return host.magneticsEnable && host.magneticsEnable() && snapEnabled && !snapReentry;
}

bool ImgDeformation::lineSnapOpen() const
{
    return host.snappingEnable && host.snappingEnable() && snapEnabled && !snapReentry;
}

void ImgDeformation::buildLineGuides(const QList<OrvRect>* snapRects)
{
    freeLineGuides();
    if (!snapRects)
        return;
    for (const OrvRect& r : *snapRects) {
        const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const float h = std::abs(r.bottom - r.top), w = r.right - r.left;
        lineGuides << new AlignmentLine(r.left, cy, h, false) << new AlignmentLine(r.right, cy, h, false)
                   << new AlignmentLine(cx, r.top, w, true) << new AlignmentLine(cx, r.bottom, w, true)
                   << new AlignmentLine(cx, cy, h, false) << new AlignmentLine(cx, cy, w, true);
    }
}

void ImgDeformation::freeLineGuides()
{
    candidateGuides.clear();
    resolvedGuides.clear();
    qDeleteAll(lineGuides);
    lineGuides.clear();
}

void ImgDeformation::clearSnapState()
{
    snapReentry = false;
    guideCount = 0;
    angleSnapArmed = false;
    angleSnapped = false;
    delete angleGuide;
    angleGuide = nullptr;
    for (AlignmentLine* g : std::as_const(lineGuides))
        resetGuide(*g);
}

void ImgDeformation::makeAngleGuide(float ax, float ay, float bx, float by)
{
    angleSnapArmed = true;
    delete angleGuide;
    angleAnchor = OrvPoint(ax, ay, 0, 0, 0, -1);
    angleThrough = OrvPoint(bx, by, 0, 0, 0, -1);
    ViewTransform* vt = view();
    angleGuide = new AlignmentAngle(&angleAnchor, &angleThrough, vt ? vt->getRotationDegrees() : 0.0f,
                                    vt ? vt->canvasWidth() : 0.0f, vt ? vt->canvasHeight() : 0.0f);
}

void ImgDeformation::snapPoint(float x, float y)
{
    setAlignAngle(-1);
    snapProbe.x = x;
    snapProbe.y = y;
    const float zoom = view() ? view()->getScale() : 1.0f;
    for (AlignmentLine* g : std::as_const(lineGuides))
        g->align(&snapProbe, kSnapLevel, zoom);
}

void ImgDeformation::snapAxis(float x, float y, bool horizontal)
{
    setAlignAngle(-1);
    snapProbe.x = x;
    snapProbe.y = y;
    const float zoom = view() ? view()->getScale() : 1.0f;
    for (AlignmentLine* g : std::as_const(lineGuides))
        g->alignAxis(&snapProbe, horizontal, kSnapLevel, zoom);
}

void ImgDeformation::snapAngle(float radians, float x, float y)
{
    angleSnapped = false;
    if (!angleGuide)
        return;
    angleSnapped = true;
    snapProbe.x = x;
    snapProbe.y = y;
    angleGuide->snapRotation(radians, &snapProbe, kSnapLevel);
}

void ImgDeformation::snapDirection(float x, float y, float& dx, float& dy)
{
    if (!angleSnapOpen() || !angleSnapArmed || !angleGuide)
        return;
    angleSnapped = false;
    snapProbe.x = x;
    snapProbe.y = y;
    const float zoom = view() ? view()->getScale() : 1.0f;
    if (!angleGuide->isAligned()) {
        angleGuide->align(&snapProbe, kSnapLevel, zoom);
        angleSnapped = true;
        return;
    }
    const int before = angleGuide->snappedAngle;
    angleGuide->align(&snapProbe, kSnapLevel, zoom);
    if (angleGuide->snappedAngle != before) {
        angleSnapped = true;
        return;
    }
    // Keep moving along the snapped direction as the screen shows it.
    const int d = int(view() ? view()->getRotationDegrees() : 0.0f) + before;
    if (d % 180 == 0) {
        dy = 0;
    } else if (d % 90 != 0) {
        const double r = d * Math::PI / 180;
        const float c = float(std::cos(r)), s = float(std::sin(r));
        const float f = dx * c + dy * s;
        dx = f * c;
        dy = f * s;
    } else {
        dx = 0;
    }
}

void ImgDeformation::snapSegmentRectToGuides()
{
    if (!lineSnapOpen() || !segmentSnap || angleSnapped || snapSegment.size() < 2 || lineGuides.isEmpty())
        return;
    const QPointF& s0 = *snapSegment[0];
    const QPointF& s1 = *snapSegment[1];
    snapSegmentRect.set(float(s0.x()), float(s0.y()), float(s1.x()), float(s1.y()));
    setAlignAngle(angleGuide && angleGuide->isAligned() ? float(angleGuide->snappedAngle) : -1.0f);
    const float zoom = view() ? view()->getScale() : 1.0f;
    for (AlignmentLine* g : std::as_const(lineGuides))
        g->alignRect(snapSegmentRect, kSnapLevel, zoom);
}

void ImgDeformation::resolveGuides()
{
    if (snapReentry)
        return;
    snapCorrection[0] = snapCorrection[1] = 0;
    const bool angleAligned = angleGuide && angleGuide->isAligned();
    if (lineGuides.isEmpty() && !angleAligned)
        return;
    resolvedGuides.clear();
    candidateGuides.clear();
    if (!angleSnapped) {
        candidateGuides = lineGuides;
        filterGuides(candidateGuides);
        resolveAlignments(candidateGuides, resolvedGuides, isScaling());
    }
    guideCount = 0;
    guideVertices.clear();
    guideHorizontal.clear();
    if (resolvedGuides.isEmpty() && !angleAligned)
        return;

    ViewTransform* vt = view();
    const float zoom = vt ? vt->getScale() : 1.0f;
    const float ext = dp2px(48) / (zoom > 0 ? zoom : 1.0f);
    float offX = AlignmentLine::kNoMove, offY = AlignmentLine::kNoMove;
    for (const AlignmentLine* g : std::as_const(resolvedGuides)) {
        if (isNone(offX))
            offX = g->offsetX();
        if (isNone(offY))
            offY = g->offsetY();
    }
    const float ox = isNone(offX) ? 0.0f : offX;
    const float oy = isNone(offY) ? 0.0f : offY;
    // The moving segment's extent, shifted by the move, widens the guide.
    const bool hasSegment = snapSegment.size() >= 2;
    const float none = AlignmentLine::kNoMove;
    const float segMinX = hasSegment ? float(std::min(snapSegment[0]->x(), snapSegment[1]->x())) + ox : none;
    const float segMaxX = hasSegment ? float(std::max(snapSegment[0]->x(), snapSegment[1]->x())) + ox : -none;
    const float segMinY = hasSegment ? float(std::min(snapSegment[0]->y(), snapSegment[1]->y())) + oy : none;
    const float segMaxY = hasSegment ? float(std::max(snapSegment[0]->y(), snapSegment[1]->y())) + oy : -none;
    auto addSegment = [this](bool horizontal, float x1, float y1, float x2, float y2) {
        guideVertices.insert(guideVertices.end(), {x1, y1, 0.0f, x2, y2, 0.0f});
        guideHorizontal.append(horizontal);
        ++guideCount;
    };

    bool anyHorizontal = false, anyVertical = false;
    bool insideH = false, insideV = false;
    for (int i = 0; i < resolvedGuides.size();) {
        const AlignmentLine* g = resolvedGuides[i];
        const bool horizontal = g->horizontal;
        const float c = horizontal ? g->y : g->x;
        const int axis = horizontal ? 0 : 1; // along x for a horizontal guide
        float a = std::min(g->start[axis], g->end[axis]);
        float b = std::max(g->start[axis], g->end[axis]);
        int j = i;
        for (; j < resolvedGuides.size(); ++j) {
            const AlignmentLine* m = resolvedGuides[j];
            if (m->horizontal != horizontal || (horizontal ? m->y : m->x) != c)
                break;
            a = std::min(a, std::min(m->start[axis], m->end[axis]));
            b = std::max(b, std::max(m->start[axis], m->end[axis]));
            (horizontal ? insideH : insideV) = m->inside;
        }
        if (horizontal) {
            anyHorizontal = true;
            addSegment(true, std::min(a, segMinX) - ext, c, std::max(b, segMaxX) + ext, c);
        } else {
            anyVertical = true;
            addSegment(false, c, std::min(a, segMinY) - ext, c, std::max(b, segMaxY) + ext);
        }
        i = j;
    }

    bool angleOffsets = false;
    if (angleAligned) {
        const AlignmentLine& line = *angleGuide->guide;
        if (angleSnapped) {
            offX = line.offsetX();
            offY = line.offsetY();
            angleOffsets = true;
        }
        const double theta = angleGuide->snappedAngle * Math::PI / 180;
        const float ex = float(std::abs(std::cos(theta))) * ext;
        const float ey = float(std::abs(std::sin(theta))) * ext;
        float x1 = line.start[0], y1 = line.start[1], x2 = line.end[0], y2 = line.end[1];
        // Each end moves away from the other.
        x1 += x1 <= x2 ? -ex : ex;
        x2 += x2 < x1 ? -ex : ex;
        y1 += y1 <= y2 ? -ey : ey;
        y2 += y2 < y1 ? -ey : ey;
        addSegment(line.horizontal, x1, y1, x2, y2);
    }

    float out[2] = {offX, offY};
    keepRatio(offX, offY, insideH, insideV, out);
    // A guide whose axis the correction does not follow is not shown.
    auto hide = [this](bool horizontal) {
        for (int k = 0; k < guideHorizontal.size(); ++k) {
            if (guideHorizontal[k] != horizontal)
                continue;
            for (int e : {0, 1, 3, 4})
                guideVertices[size_t(6 * k + e)] = -1.0f;
        }
    };
    if (anyHorizontal && std::abs(offY) != std::abs(out[1]))
        hide(true);
    if (anyVertical && std::abs(offX) != std::abs(out[0]))
        hide(false);
    float cx = isNone(out[0]) ? 0.0f : out[0];
    float cy = isNone(out[1]) ? 0.0f : out[1];
    if (!angleOffsets && vt) {
        // Canvas pixels to a view vector.
        const OrvPoint o = vt->canvasToView(0, 0);
        const OrvPoint v = vt->canvasToView(cx, cy);
        cx = v.x - o.x;
        cy = v.y - o.y;
    }
    if (!std::isfinite(cx) || !std::isfinite(cy))
        cx = cy = 0;
    snapCorrection[0] = cx;
    snapCorrection[1] = cy;
}
