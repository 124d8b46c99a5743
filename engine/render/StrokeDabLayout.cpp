#include "StrokeDabLayout.h"
#include "StrokeDabParts.h"

#include "BrushModel.pb.h"
#include "OrvPath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dab_layout {
float mirror01(float v)
{
    if (v < 0)
        v = -v;
    if (v > 1)
        v = 2 - v;
    return std::clamp(v, 0.0f, 1.0f);
}

double reflectSize(double s, float maxWidth)
{
    if (s < 0)
        s = -s;
    if (s > maxWidth)
        s = 2.0 * maxWidth - s;
    return s;
}

bool pixelDabs(const StrokeRenderState& s)
{
    return (s.pixelMode || s.args.brush->noaa()) && s.brushVersion > 13;
}

double dabSize(StrokeRenderState& s, OrvPath& path, const PointInput& in, float minSize, float maxSize)
{
    const Brush& b = *s.args.brush;
    double size;
    if (s.brushVersion < 8 || s.pressureOn) {
        const float range = maxSize - minSize;
        if (!s.newEngine) {
            size = range * in.w + minSize;
            const float r = path.drawJitter();
            size = (2 * r * s.sizeJitter - s.sizeJitter) * size + size;
        } else {
            const float r = path.drawJitter();
            size = reflectSize((2 * r - 1) * s.sizeJitter * range + range * in.w + minSize, b.maxwidth());
        }
    } else if (s.newEngine && s.percentPressure) {
        const float r = path.drawJitter();
        size = reflectSize((2 * r - 1) * s.sizeJitter * maxSize + maxSize, b.maxwidth());
    } else {
        size = maxSize;
    }
    if (size < b.minwidth())
        size = b.minwidth();
    if (size > b.maxwidth() && s.brushVersion <= 3)
        size = b.maxwidth();
    if (s.tiltOn)
        size = tiltWidth(s, size);
    s.lastSize = size;
    return (1.0 - in.taper * s.taperSize) * size * s.args.sizeScale;
}

void finishSize(StrokeRenderState& s, Dab& d)
{
    if (!pixelDabs(s)) {
        if (s.args.lineVersion > 31 && d.size < 3)
            d.size = (d.size - 1) * 0.5 + 2;
        d.size = std::max(d.size, 2.0);
        s.lastSize = std::max(s.lastSize, 2.0);
        return;
    }
    d.size = std::floor(d.size + s.pixelRoundingOffset);
    s.lastSize = std::floor(s.lastSize + s.pixelRoundingOffset);
    if (d.size < 2) {
        d.x = std::floor(d.x) + 0.5f;
        d.y = std::floor(d.y) + 0.5f;
        d.snapped = true;
    }
}

float dabFlow(StrokeRenderState& s, OrvPath& path, const PointInput& in)
{
    const float range = s.maxFlow - s.minFlow;
    const float r = path.drawJitter();
    float flow;
    if (s.newEngine)
        flow = mirror01((2 * r - 1) * s.flowJitter * range + range * in.f + s.minFlow);
    else
        flow = std::clamp(range * in.f + s.minFlow - s.flowJitter + 2 * r * s.flowJitter, 0.0f, 1.0f);
    return tiltMix(s, flow, s.minFlow) * (1 - in.taper * s.taperOpacity);
}

float dabOpacity(StrokeRenderState& s, OrvPath& path, const PointInput& in)
{
    const float r = path.drawJitter();
    if (s.newEngine) {
        const float a = (2 * r - 1) * 0 + (1 - s.minOpacity) * in.p + s.minOpacity;
        return tiltMix(s, s.transmit ? mirror01(a) : 1.0f, s.minOpacity);
    }
    const float a = std::clamp((2 * r - 1) * 0 + (s.maxOpacity - s.minOpacity) * in.p + s.minOpacity, 0.0f, 1.0f);
    return tiltMix(s, a, s.minOpacity);
}

float dabRoundness(StrokeRenderState& s, OrvPath& path)
{
    if (!s.newEngine)
        return s.roundness;
    const float r = path.drawJitter();
    const float q = (2 * r - 1) * s.roundnessJitter * s.roundness + s.roundness;
    return s.roundnessMin > q ? s.roundnessMin : std::min(1.0f, q);
}

void applySpread(StrokeRenderState& s, OrvPath& path, const PointInput& in, Dab& d)
{
    if (!s.spread)
        return;
    double scatter = in.angle;
    if (s.spreadBothAxes)
        scatter += 2 * path.drawJitter() * kPi;
    const double dist = (2 * path.drawJitter() - 1) * d.size * s.spreadDistance;
    d.x += float(-std::sin(scatter) * dist);
    d.y += float(std::cos(scatter) * dist);
}

void drawColour(StrokeRenderState& s, OrvPath& path, Dab& d)
{
    if (!s.colourJitterOn)
        return;
    if (s.perDabColourJitter) {
        for (int i = 0; i < 3; ++i)
            d.colour[size_t(i)] = path.drawJitter();
        d.colour[3] = s.args.lineVersion > 15 ? path.drawJitter() : 0.0f;
        return;
    }
    if (path.colourJitter()[0] < 0)
        path.drawColourJitter(s.args.lineVersion);
    d.colour = path.colourJitter();
}

int drawFlip(StrokeRenderState& s, OrvPath& path)
{
    if (!(s.flipX || s.flipY) || path.pointCount() <= 1)
        return 0;
    const float r = path.drawJitter();
    if (s.flipX && s.flipY)
        return r < 0.25f ? 0 : r < 0.5f ? 1 : r < 0.75f ? 2 : 3;
    if (r >= 0.5f)
        return 0;
    return s.flipX ? 1 : 2;
}

float drawTextureAngle(StrokeRenderState& s, OrvPath& path)
{
    if (s.brushVersion < 8)
        return float(path.brushState().numbers.textureAngle);
    if (s.newEngine)
        return 2 * path.drawJitter() * s.textureRotation - s.textureRotation;
    if (s.textureOffsetOn)
        return path.drawJitter();
    return 0;
}

bool antiAliasedRoundTip(const StrokeRenderState& s)
{
    const Brush& b = *s.args.brush;
    // Shapes are clear outside their rect, and ribbon quads join edge to edge.
    return !(b.square() || b.noaa() || s.args.pixelCanvas || s.useShape || s.ribbon);
}

void growQuad(Quad& q, float pad)
{
    const Corner tl = q[0], br = q[2];
    const float w = br.x - tl.x, h = br.y - tl.y;
    if (!(w > 0 && h > 0) || pad <= 0)
        return;
    const float du = pad / w * (br.u - tl.u), dv = pad / h * (br.v - tl.v);
    const float ds = pad / w * (br.su - tl.su), dt = pad / h * (br.sv - tl.sv);
    for (Corner& k : q) {
        const bool right = k.x > tl.x, bottom = k.y > tl.y;
        k.x += right ? pad : -pad;
        k.y += bottom ? pad : -pad;
        k.u += right ? du : -du;
        k.v += bottom ? dv : -dv;
        k.su += right ? ds : -ds;
        k.sv += bottom ? dt : -dt;
    }
}

// The dab's quad before rotation, and the extent the spacing uses.
Quad dabQuad(const StrokeRenderState& s, Dab& d, double& extent)
{
    const Brush& b = *s.args.brush;
    const bool pixel = s.pixelMode || b.noaa();
    const float size = float(d.size);
    float w = size, h = size;
    // Shape texture coordinates of the quad's left, top, right, bottom.
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    if (s.args.lineVersion > 10) {
        const bool squareOld = b.square() && !s.newEngine;
        float ax = 1, ay = 1;
        if (!squareOld)
            (b.roundnesshori() ? ax : ay) = d.roundness;
        if (s.shapeRectPresent) {
            const float tw = float(s.shapeTextureWidth), th = float(s.shapeTextureHeight);
            const float larger = float(shapeLargerSide(s));
            s0 = float(s.shapeRect[0]) / tw;
            t0 = float(s.shapeRect[1]) / th;
            s1 = float(s.shapeRect[2]) / tw;
            t1 = float(s.shapeRect[3]) / th;
            w = size * float(s.shapeRect[2] - s.shapeRect[0]) / larger;
            h = size * float(s.shapeRect[3] - s.shapeRect[1]) / larger;
        }
        const float minHalf = (pixel || s.args.lineVersion < 24) ? 0.5f : 0.75f;
        extent = !s.newSpacingRule ? size : (s.newEngine ? std::min(w, h) : w);
        w = 2 * std::max(minHalf, w * ax / 2);
        h = 2 * std::max(minHalf, h * ay / 2);
        if (!s.newEngine) {
            // The old engine narrows the shape about its centre instead.
            const float cs = (s0 + s1) / 2, ct = (t0 + t1) / 2;
            const float hs = (s1 - s0) / 2 * ax, ht = (t1 - t0) / 2 * ay;
            s0 = cs - hs;
            s1 = cs + hs;
            t0 = ct - ht;
            t1 = ct + ht;
        }
    } else {
        extent = size;
    }
    if (pixel && !s.spread) {
        const float cellX = std::floor(d.x / size) * size, cellY = std::floor(d.y / size) * size;
        d.x = cellX + size / 2;
        d.y = cellY + size / 2;
    }
    const float l = d.x - w / 2, t = d.y - h / 2, r = d.x + w / 2, btm = d.y + h / 2;
    Quad q = {Corner{l, t, 0, 0, s0, t0}, Corner{r, t, 1, 0, s1, t0}, Corner{r, btm, 1, 1, s1, t1},
              Corner{l, btm, 0, 1, s0, t1}};
    if (antiAliasedRoundTip(s))
        growQuad(q, kAntiAliasPad);
    return q;
}

void rotateQuad(Quad& q, float cx, float cy, double angle)
{
    const double c = std::cos(angle), sn = std::sin(angle);
    for (Corner& k : q) {
        const double dx = k.x - cx, dy = k.y - cy;
        k.x = float(cx + dx * c - dy * sn);
        k.y = float(cy + dx * sn + dy * c);
    }
}

void flipQuad(Quad& q, int flip)
{
    const float su = q[0].su + q[2].su, sv = q[0].sv + q[2].sv;
    for (Corner& k : q) {
        if (flip & 1) {
            k.u = 1 - k.u;
            k.su = su - k.su;
        }
        if (flip & 2) {
            k.v = 1 - k.v;
            k.sv = sv - k.sv;
        }
    }
}

OrvPoint mapCopy(const StrokeMirrorSetup& m, int copy, float x, float y)
{
    auto through = [&](int i) {
        const QPointF p = m.matrices[size_t(i)].map(QPointF(x, y));
        return OrvPoint(float(p.x()), float(p.y()));
    };
    auto rotate = [&](float px, float py, double turn) {
        const double dx = px - m.centerX, dy = py - m.centerY, c = std::cos(turn), sn = std::sin(turn);
        return OrvPoint(float(m.centerX + dx * c - dy * sn), float(m.centerY + dx * sn + dy * c));
    };
    switch (m.type) {
    case 1:
        return through(0);
    case 2:
        return through(1);
    case 3:
        if (copy == 1)
            return through(1);
        if (copy == 2)
            return through(0);
        return OrvPoint(2 * m.centerX - x, 2 * m.centerY - y);
    case 4:
        return rotate(x, y, 2 * kPi * copy / m.copyCount);
    case 5: {
        const int n = m.copyCount / 2;
        if (copy < n)
            return rotate(x, y, 2 * kPi * copy / n);
        const OrvPoint reflected = through(2);
        return rotate(reflected.x, reflected.y, 2 * kPi * (copy - n) / n);
    }
    default:
        return OrvPoint(x, y);
    }
}

// Per copy of a dab: where it lies and what the mixing and tilt streams get.
struct CopyAttributes {
    float cx = 0, cy = 0;   // centre
    float px = 0, py = 0;   // second centre: where a smudge dab picks colour up
    float ramp = 0;
};

void appendQuad(const StrokeRenderState& s, const Quad& q, const Dab& d, const CopyAttributes& a, int width,
                int height, DabVertexStreams& out)
{
    static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
    const float half = float(d.size) / 2;
    for (int i : kOrder) {
        const Corner& k = q[size_t(i)];
        out.positions.insert(out.positions.end(), {k.x, k.y, d.flow});
        out.corners.insert(out.corners.end(), {k.u, k.v});
        out.corners2.insert(out.corners2.end(), {k.su, k.sv});
        out.textureAngle.push_back(d.textureAngle);
        out.halfSize.push_back(half);
        out.centres.insert(out.centres.end(), {a.cx, a.cy});
        out.centres2.insert(out.centres2.end(), {a.px, a.py});
        out.normCentres.insert(out.normCentres.end(), {a.cx / float(width), 1 - a.cy / float(height)});
        out.mixRamp.push_back(a.ramp);
        // The programs read the dab's strength from one value.
        out.opacity.push_back(d.opacity * d.flow);
        out.colourJitter.insert(out.colourJitter.end(), d.colour.begin(), d.colour.end());
        out.pressureDepth.insert(out.pressureDepth.end(), {d.pressure, d.depth});
        // The quad carries the dab's aspect; the program draws the tip inscribed.
        out.roundness.push_back(1.0f);
        out.tilt.insert(out.tilt.end(), {s.tiltOn ? s.tilt.tilt : 0.0f, s.tiltOn ? s.tilt.gradient : 0.0f});
    }
}

void uniteBounds(OrvRect& rect, const Quad& q)
{
    float l = q[0].x, t = q[0].y, r = q[0].x, b = q[0].y;
    for (const Corner& k : q) {
        l = std::min(l, k.x);
        t = std::min(t, k.y);
        r = std::max(r, k.x);
        b = std::max(b, k.y);
    }
    rect.unite(std::floor(l), std::floor(t), std::ceil(r), std::ceil(b));
}

double edgeDistance(const Corner& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// Joins a ribbon dab to the one before it: the trailing side of this quad
// (the side facing back along the travel direction) takes the previous
// dab's leading side, and this dab's leading side is kept for the next.
void joinRibbon(Quad& q, double direction, StrokeEdge& previous, bool first)
{
    static const int kSides[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    const double dx = std::cos(direction), dy = std::sin(direction);
    int lead = 0, trail = 0;
    double best = -1e30, worst = 1e30;
    for (int i = 0; i < 4; ++i) {
        const Corner& a = q[size_t(kSides[i][0])];
        const Corner& b = q[size_t(kSides[i][1])];
        const double along = (a.x + b.x) * dx + (a.y + b.y) * dy;
        if (along > best) {
            best = along;
            lead = i;
        }
        if (along < worst) {
            worst = along;
            trail = i;
        }
    }
    const int t0 = kSides[trail][0], t1 = kSides[trail][1];
    if (!first && lead != trail) {
        // Pair the corners so the joined quad does not twist.
        Corner& a = q[size_t(t0)];
        Corner& b = q[size_t(t1)];
        const bool straight = edgeDistance(a, previous.x1, previous.y1) + edgeDistance(b, previous.x2, previous.y2) <=
                              edgeDistance(a, previous.x2, previous.y2) + edgeDistance(b, previous.x1, previous.y1);
        a.x = float(straight ? previous.x1 : previous.x2);
        a.y = float(straight ? previous.y1 : previous.y2);
        b.x = float(straight ? previous.x2 : previous.x1);
        b.y = float(straight ? previous.y2 : previous.y1);
    }
    const Corner& l0 = q[size_t(kSides[lead][0])];
    const Corner& l1 = q[size_t(kSides[lead][1])];
    previous.set(l0.x, l0.y, l1.x, l1.y, direction);
}

float mixRamp(const StrokeRenderState& s, const OrvPath& path, int k)
{
    if (!s.mixRender)
        return 0.0f;
    if (s.colourMixing || s.smallMix) {
        const int from = path.brushState(path.mainStateSelected()).numbers.mixIndex;
        return std::clamp(0.04f * float(k - from), 0.04f, 1.0f);
    }
    const int span = s.pointCount - s.batchStart;
    return span > 0 ? 1.0f - float(k - s.batchStart) / float(span) : 1.0f;
}

// Lays the dab and its mirror copies into the streams.
void emitCopies(StrokeRenderState& s, const Quad& quad, const Dab& d, double direction, bool firstDab, int width,
                int height, DabBatchResult& out, DabVertexStreams& streams)
{
    OrvPath& path = *s.args.path;
    PathBrushState& st = path.brushState();
    const StrokeMirrorSetup& m = s.mirror;
    // Older strokes smudged from the point rather than the dab centre.
    const OrvPoint mixCentre = s.args.lineVersion < 20 ? OrvPoint(d.pointX, d.pointY) : OrvPoint(d.x, d.y);
    const float ramp = mixRamp(s, path, d.index);
    for (int c = 0; c < m.copyCount; ++c) {
        Quad q = quad;
        OrvPoint centre(d.x, d.y);
        OrvPoint mixAt = mixCentre;
        double copyDirection = direction;
        if (c > 0) {
            for (Corner& k : q) {
                const OrvPoint p = mapCopy(m, c, k.x, k.y);
                k.x = p.x;
                k.y = p.y;
            }
            centre = mapCopy(m, c, d.x, d.y);
            mixAt = mapCopy(m, c, mixCentre.x, mixCentre.y);
            const OrvPoint ahead = mapCopy(m, c, d.x + float(std::cos(direction)), d.y + float(std::sin(direction)));
            copyDirection = std::atan2(double(ahead.y - centre.y), double(ahead.x - centre.x));
            if (s.args.lineVersion > 29 && d.size < 2) {
                const float dx = std::floor(centre.x) + 0.5f - centre.x, dy = std::floor(centre.y) + 0.5f - centre.y;
                for (Corner& k : q) {
                    k.x += dx;
                    k.y += dy;
                }
                centre.x += dx;
                centre.y += dy;
            }
        }
        const size_t slot = size_t(c);
        if (s.ribbon && slot < st.ribbonEdges.size())
            joinRibbon(q, copyDirection, st.ribbonEdges[slot], firstDab);
        if (c == 0)
            uniteBounds(out.rect, q);
        CopyAttributes a;
        a.cx = centre.x;
        a.cy = centre.y;
        a.px = mixAt.x;
        a.py = mixAt.y;
        a.ramp = ramp;
        if (s.mixRender && slot < st.mixSamples.size()) {
            // The previous dab of this copy is where the smudge picks up.
            StrokeEdge& sample = st.mixSamples[slot];
            if (!firstDab) {
                a.px = float(sample.x1);
                a.py = float(sample.y1);
            }
            sample.set(mixAt.x, mixAt.y, mixAt.x, mixAt.y, 1.0);
        }
        appendQuad(s, q, d, a, width, height, streams);
        ++out.dabsPlaced;
    }
}

// The wiggly-line offset is redrawn at the first point and every `limit`
// points after; it is drawn at every point, dab or not, so that the random
// sequence does not depend on the spacing.
void advanceWiggle(OrvPath& path, int k)
{
    PathWiggle& w = path.brushState().wiggle;
    if (k == 0 || w.counter >= w.limit) {
        w.offsetX = path.drawJitter() - 0.5f;
        w.offsetY = path.drawJitter() - 0.5f;
        w.phase = path.drawJitter() * 10.0f;
        w.limit = int(path.drawJitter() * 11.0f + 10.0f);
        w.counter = 0;
    } else {
        ++w.counter;
    }
}

// Moves the dab by the wiggle, at most a pixel or a fifth of the dab, and
// swinging through the wiggle's phase so the line trembles between redraws.
void applyWiggle(const PathWiggle& w, Dab& d)
{
    const double reach = std::max(1.0, d.size * 0.2);
    const double swing = 0.75 + 0.25 * std::sin(w.phase + 2 * kPi * w.counter / std::max(1, w.limit));
    d.x += float(w.offsetX * 2 * reach * swing);
    d.y += float(w.offsetY * 2 * reach * swing);
}

// One spread copy of the dab at the point; returns the spacing extent.
double dabStep(StrokeRenderState& s, OrvPath& path, const PointInput& in, float minSize, float maxSize, int width,
               int height, DabBatchResult& out, DabVertexStreams& streams)
{
    Dab d;
    d.x = in.x;
    d.y = in.y;
    d.pointX = in.pointX;
    d.pointY = in.pointY;
    d.index = in.index;
    d.pressure = in.p;
    double angle = in.angle;
    d.size = dabSize(s, path, in, minSize, maxSize);
    finishSize(s, d);
    if (d.snapped)
        angle = 0;
    s.dabSize = d.size;
    d.flow = dabFlow(s, path, in);
    d.opacity = dabOpacity(s, path, in);
    d.roundness = dabRoundness(s, path);
    const float r = path.drawJitter();
    path.brushState().numbers.lastRotationRandom = r;
    d.angle = 2 * r * s.rotationJitter - s.rotationJitter + s.rotation + (s.rotationMode == kRotFixed ? 0 : angle);
    if (s.newEngine && s.shapeRectPresent) {
        // Shapes whose visible part is off-centre stay centred on the point.
        const float scale = float(d.size) / float(shapeLargerSide(s));
        d.x += scale * ((s.shapeRect[0] + s.shapeRect[2]) * 0.5f - s.shapeTextureWidth * 0.5f);
        d.y += scale * ((s.shapeRect[1] + s.shapeRect[3]) * 0.5f - s.shapeTextureHeight * 0.5f);
    }
    applySpread(s, path, in, d);
    if (s.args.wigglyMode && !s.args.brush->eraser())
        applyWiggle(path.brushState().wiggle, d);
    d.depth = s.useTexture && s.newEngine
                  ? std::clamp((2 * path.drawJitter() - 1) * s.depthJitter * s.depthFactor + s.depthFactor, 0.0f, 1.0f)
                  : s.depthFactor;
    drawColour(s, path, d);
    double extent = d.size;
    Quad quad = dabQuad(s, d, extent);
    rotateQuad(quad, d.x, d.y, d.angle);
    flipQuad(quad, drawFlip(s, path));
    d.textureAngle = drawTextureAngle(s, path);
    emitCopies(s, quad, d, in.angle, in.firstDab, width, height, out, streams);
    return extent;
}

double nextSpacing(StrokeRenderState& s, OrvPath& path, double extent)
{
    if (s.ribbon)
        return 1.0;
    float sp = s.spacing - s.spacingJitter + 2 * path.drawJitter() * s.spacingJitter;
    if (sp < 0)
        sp = 0;
    if (s.brushVersion > 1) {
        if (s.args.lineVersion <= 10)
            sp = std::min(sp, 2.5f);
    } else {
        sp = std::min(sp, 1.0f);
    }
    if (!s.newEngine)
        return std::max(1.0, double(s.roundness) * sp * extent);
    const double step = s.step;
    return std::max(step, std::max(step, extent) * sp * (s.useShape ? 1.0 : double(s.roundness)));
}

int spreadCopies(StrokeRenderState& s, OrvPath& path)
{
    if (!s.spread)
        return 1;
    const float r = path.drawJitter();
    return std::max(1, int(s.spreadCount * s.spreadCountJitter * (2 * r - 1) + s.spreadCount));
}

// Sizes in [2, 2.5) of older strokes are raised to 2.5.
float raisedSize(const StrokeRenderState& s, float size)
{
    const bool gate = s.args.lineVersion < 29 && s.brushVersion > 2 && (!s.pixelMode || s.brushVersion < 11);
    return gate && size >= 2 && size < 2.5f ? 2.5f : size;
}

PointInput pointInput(StrokeRenderState& s, int k)
{
    OrvPath& path = *s.args.path;
    const OrvPoint& pt = path.point(k);
    PointInput in;
    const float pressure = s.args.fixedPressure ? 100.0f : strokePointPressure(pt, path.mainStateSelected());
    in.p = pressure / 100.0f;
    in.x = pt.x;
    in.y = pt.y;
    in.pointX = pt.x;
    in.pointY = pt.y;
    in.index = k;
    in.firstDab = !path.brushState().bytes.dabPlaced;
    PathStateNumbers& n = path.brushState().numbers;
    if (s.args.lineVersion > 20 && k > 0) {
        const float f = std::clamp(float(n.walkedDistance - n.nextSpacing), 0.0f, 1.0f);
        const OrvPoint& prev = path.point(k - 1);
        in.x = pt.x * (1 - f) + prev.x * f;
        in.y = pt.y * (1 - f) + prev.y * f;
    }
    in.angle = strokeDirectionAngle(s, k, in.p);
    in.w = (1 - in.p) * s.widthCurve.low + in.p * s.widthCurve.high;
    in.f = (1 - in.p) * s.flowCurve.low + in.p * s.flowCurve.high;
    in.taper = 1 - (path.mainStateSelected() ? pt.mainTaper : pt.assistTaper);
    return in;
}

void pointStep(StrokeRenderState& s, int k, int width, int height, DabBatchResult& out, DabVertexStreams& streams)
{
    OrvPath& path = *s.args.path;
    PathBrushState& st = path.brushState();
    if (s.args.wigglyMode)
        advanceWiggle(path, k);
    const bool place = (k == 0 && !st.bytes.dabPlaced) || st.numbers.walkedDistance >= st.numbers.nextSpacing;
    if (!place)
        return;
    const PointInput in = pointInput(s, k);
    const int copies = spreadCopies(s, path);
    const float minSize = raisedSize(s, s.minSize), maxSize = raisedSize(s, s.maxSize);
    if (s.tiltOn)
        updateTiltState(s, path.point(k).tiltAngle);
    double extent = 0;
    for (int i = 0; i < copies; ++i) {
        const double e = dabStep(s, path, in, minSize, maxSize, width, height, out, streams);
        if (i == 0)
            extent = e;
    }
    st.bytes.dabPlaced = true;
    st.numbers.lastRenderedIndex = k;
    if (st.numbers.nextSpacing <= st.numbers.walkedDistance)
        st.numbers.walkedDistance -= st.numbers.nextSpacing;
    st.numbers.nextSpacing = nextSpacing(s, path, extent);
    if (s.mixRender && s.colourMixing)
        st.lastMixPoint = path.point(k);
}
} // namespace dab_layout

double strokeDirectionAngle(StrokeRenderState& s, int k, float p)
{
    OrvPath& path = *s.args.path;
    const OrvPoint& pt = path.point(k);
    const double penRotation = double(pt.rotAngle) * dab_layout::kPi / 180.0;
    double angle = 0;
    if (s.rotationMode == kRotPressure)
        angle = (2 * p - 1) * dab_layout::kPi;
    else if (s.rotationMode == kRotPen || s.rotationMode == kRotPenOrientation)
        angle = penRotation;
    else if (path.pointCount() > 1) {
        const OrvPoint& a = k > 0 ? path.point(k - 1) : path.point(0);
        const OrvPoint& b = k > 0 ? pt : path.point(1);
        const double segment = std::atan2(double(b.y - a.y), double(b.x - a.x));
        if (s.rotationMode == kRotStart && path.storedStartAngle() > -500)
            angle = path.storedStartAngle();
        else {
            angle = segment;
            path.storeStartAngle(segment);
        }
    }
    if (s.presetAngle && path.storedRotation())
        angle = *path.storedRotation();
    return angle;
}

DabBatchResult layoutStrokeBatch(StrokeRenderState& s, int batchEnd, int width, int height, DabVertexStreams& streams)
{
    DabBatchResult out;
    OrvPath& path = *s.args.path;
    int k = path.firstUnrendered(path.mainStateSelected());
    s.batchStart = k;
    int placedPoints = 0;
    for (; k < batchEnd; ++k) {
        const int before = out.dabsPlaced;
        dab_layout::pointStep(s, k, width, height, out, streams);
        path.brushState().numbers.walkedDistance += s.step;
        path.setFirstUnrendered(k + 1);
        if (out.dabsPlaced > before && s.args.endCount != -1 && ++placedPoints >= s.args.endCount)
            break;
    }
    s.dabCount = out.dabsPlaced;
    return out;
}
