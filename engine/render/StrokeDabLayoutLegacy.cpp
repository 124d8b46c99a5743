#include "BrushModel.pb.h"
#include "OrvPath.h"
#include "StrokeDabLayout.h"
#include "StrokeDabParts.h"

#include <algorithm>
#include <cmath>

void beginLegacyStrokeState(StrokeRenderState& s)
{
    const Brush& b = *s.args.brush;
    s.newEngine = false;
    s.percentPressure = b.pressusepercent();
    s.maxFlow = b.brushflow();
    s.minFlow = s.percentPressure ? b.brushflow() * b.smallbrushflowpercent() : b.smallbrushflow();
    s.maxOpacity = b.alpha();
    s.minOpacity = b.alpha() * b.smallalpha();
    s.maxSize = b.width();
    s.minSize = s.percentPressure ? b.width() * b.smallwidthpercent() : std::min(b.maxwidth(), b.smallwidth());
    s.rotationMode = b.rotflowfinger() ? kRotPath : kRotFixed;
    s.rotation = float(b.rotation() * dab_layout::kPi / 180.0);
    s.rotationJitter = float(b.dynamicrot() * dab_layout::kPi / 180.0);
    s.taperSize = s.taperOpacity = 0.0f;
    s.flipX = s.flipY = false;
    s.tiltOn = false;
    s.ribbon = false;
    s.shapeRectPresent = false;
    s.textureRotation = 0.0f;
}

namespace {
double legacyDirection(const OrvPath& path, int k)
{
    if (path.pointCount() < 2)
        return 0.0;
    const OrvPoint& a = k > 0 ? path.point(k - 1) : path.point(0);
    const OrvPoint& b = k > 0 ? path.point(k) : path.point(1);
    return std::atan2(double(b.y - a.y), double(b.x - a.x));
}

double legacyDabStep(StrokeRenderState& s, OrvPath& path, int k, double direction, float minSize, float maxSize,
                     int width, int height, DabBatchResult& out, DabVertexStreams& streams)
{
    using namespace dab_layout;
    const Brush& b = *s.args.brush;
    const OrvPoint& pt = path.point(k);
    const float p = (s.args.fixedPressure ? 100.0f : strokePointPressure(pt, path.mainStateSelected())) / 100.0f;
    Dab d;
    d.x = d.pointX = pt.x;
    d.y = d.pointY = pt.y;
    d.index = k;
    d.pressure = p;
    double size = maxSize;
    if (s.brushVersion < 8 || s.pressureOn) {
        const double base = (maxSize - minSize) * p + minSize;
        size = (2 * path.drawJitter() * s.sizeJitter - s.sizeJitter) * base + base;
    }
    size = std::max(size, double(b.minwidth()));
    if (s.brushVersion <= 3)
        size = std::min(size, double(b.maxwidth()));
    size *= s.args.sizeScale;
    double angle = s.rotationMode == kRotPath ? direction : 0.0;
    if (s.brushVersion > 13 && (s.pixelMode || b.noaa())) {
        size = std::floor(size);
        if (size < 2) {
            d.x = std::floor(d.x) + 0.5f;
            d.y = std::floor(d.y) + 0.5f;
            angle = 0;
        }
    } else {
        size = std::max(size, 2.0);
    }
    d.size = size;
    s.lastSize = s.dabSize = size;
    d.flow = std::clamp(p * (s.maxFlow - s.minFlow) + s.minFlow - s.flowJitter + 2 * path.drawJitter() * s.flowJitter,
                        0.0f, 1.0f);
    // The opacity draw has no effect but keeps the sequence of old strokes.
    path.drawJitter();
    d.opacity = std::clamp(p * (s.maxOpacity - s.minOpacity) + s.minOpacity, 0.0f, 1.0f);
    d.angle = 2 * path.drawJitter() * s.rotationJitter - s.rotationJitter + s.rotation + angle;
    PointInput in;
    in.angle = direction;
    applySpread(s, path, in, d);
    drawColour(s, path, d);
    d.colour[3] = 0.0f;
    d.textureAngle = float(path.brushState().numbers.textureAngle);
    const float half = float(size) / 2;
    Quad q = {Corner{d.x - half, d.y - half, 0, 0, 0, 0}, Corner{d.x + half, d.y - half, 1, 0, 1, 0},
              Corner{d.x + half, d.y + half, 1, 1, 1, 1}, Corner{d.x - half, d.y + half, 0, 1, 0, 1}};
    if (antiAliasedRoundTip(s))
        growQuad(q, kAntiAliasPad);
    rotateQuad(q, d.x, d.y, d.angle);
    emitCopies(s, q, d, direction, !path.brushState().bytes.dabPlaced, width, height, out, streams);
    return size;
}
} // namespace

DabBatchResult layoutLegacyStrokeBatch(StrokeRenderState& s, int batchEnd, int width, int height,
                                       DabVertexStreams& streams, double& largestExtent)
{
    DabBatchResult out;
    OrvPath& path = *s.args.path;
    const Brush& b = *s.args.brush;
    int k = path.firstUnrendered(path.mainStateSelected());
    s.batchStart = k;
    const bool raise = s.brushVersion > 2 && (!s.pixelMode || s.brushVersion < 11);
    const auto raised = [&](float v) { return raise && v >= 2 && v < 2.5f ? 2.5f : v; };
    const float minSize = raised(s.minSize), maxSize = raised(s.maxSize);
    int placedPoints = 0;
    for (; k < batchEnd; ++k) {
        PathBrushState& st = path.brushState();
        if ((k == 0 && !st.bytes.dabPlaced) || st.numbers.walkedDistance >= st.numbers.nextSpacing) {
            const int before = out.dabsPlaced;
            const double direction = b.rotflowfinger() || s.spread ? legacyDirection(path, k) : 0.0;
            const int copies = dab_layout::spreadCopies(s, path);
            double first = 0;
            for (int i = 0; i < copies; ++i) {
                const double e = legacyDabStep(s, path, k, direction, minSize, maxSize, width, height, out, streams);
                largestExtent = std::max(largestExtent, e);
                if (i == 0)
                    first = e;
            }
            st.bytes.dabPlaced = true;
            st.numbers.lastRenderedIndex = k;
            if (st.numbers.nextSpacing <= st.numbers.walkedDistance)
                st.numbers.walkedDistance -= st.numbers.nextSpacing;
            float sp = 2 * path.drawJitter() * s.spacingJitter + s.spacing - s.spacingJitter;
            sp = sp < 0 ? 0.0f : std::min(sp, s.brushVersion > 1 ? 2.5f : 1.0f);
            st.numbers.nextSpacing = std::max(1.0, double(s.roundness) * sp * first);
            if (s.mixRender)
                st.lastMixPoint = path.point(k);
            if (out.dabsPlaced > before && s.args.endCount != -1 && ++placedPoints >= s.args.endCount) {
                st.numbers.walkedDistance += s.step;
                path.setFirstUnrendered(k + 1);
                break;
            }
        }
        path.brushState().numbers.walkedDistance += s.step;
        path.setFirstUnrendered(k + 1);
    }
    s.dabCount = out.dabsPlaced;
    return out;
}
