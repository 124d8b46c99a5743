// The gradient tool's data and editing: ctrl points and their order, the
// press, move and release states, the bucket seed, committing, discarding
// and loading a recorded gradient.
#include "GradientModule.h"

#include "LayerAction.pb.h"
#include "GeometryHelpers.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<int32_t> g_ctrlPtIds{0};

constexpr int64_t kTapMs = 300;
constexpr float kArmSlop = 10.0f;  // view pixels before an armed press starts a gradient
constexpr float kEndStartGap = 5.0f; // view pixels from the first point before the other end appears
constexpr float kEndHandicap = 4.0f;
constexpr float kBeyondEnd = 1.01f;
constexpr int64_t kFillIntervalMs = 30;
constexpr float kOkDistance = 100.0f;

float distance(const OrvPoint& a, const OrvPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

OrvPoint lerp(const OrvPoint& a, const OrvPoint& b, float t)
{
    return OrvPoint((1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y);
}

OrvRect united(const OrvRect& a, const OrvRect& b)
{
    OrvRect out = a;
    out.unite(b);
    return out;
}

// Where the line through a and b meets the line through c and d; false for
// parallel lines.
bool crossLines(const OrvPoint& a, const OrvPoint& b, const OrvPoint& c, const OrvPoint& d, OrvPoint& out)
{
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double det = rx * sy - ry * sx;
    if (std::fabs(det) < 1e-9)
        return false;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / det;
    out = OrvPoint(float(a.x + t * rx), float(a.y + t * ry));
    return true;
}

} // namespace

GradientModule::CtrlPt::CtrlPt(float percent, float x, float y, bool isEndPt, uint32_t color, float alpha)
    : id(++g_ctrlPtIds), isEndPt(isEndPt), pos(x, y), percent(percent), color(color), alpha(alpha)
{
}

GradientModule::GradientFillParams::GradientFillParams() = default;
GradientModule::GradientFillParams::~GradientFillParams() = default;

bool GradientModule::ctrlPtBefore(const CtrlPt& a, const CtrlPt& b)
{
    if (a.percent != b.percent)
        return a.percent < b.percent;
    const float v = a.percent;
    if (a.isEndPt && v == 0)
        return true;
    if (a.isEndPt && v == 1)
        return false;
    if (b.isEndPt && v == 0)
        return false;
    if (b.isEndPt)
        return true;
    return false;
}

uint32_t GradientModule::packCtrlColor(uint32_t color, float alpha)
{
    const float scaled = std::clamp(alpha * 255.0f, 0.0f, 255.0f);
    return (uint32_t(scaled) << 24) | (color & 0x00FFFFFFu);
}

void GradientModule::unpackCtrlColor(uint32_t packed, uint32_t& color, float& alpha)
{
    color = 0xFF000000u | (packed & 0x00FFFFFFu);
    alpha = float(packed >> 24) / 255.0f;
}

int64_t GradientModule::nowMs() const { return clock ? clock() : QDateTime::currentMSecsSinceEpoch(); }

OrvPoint GradientModule::toView(const OrvPoint& canvas) const
{
    const ViewTransform* vt = paintContext ? paintContext->viewTransform : nullptr;
    return vt ? vt->canvasToView(canvas.x, canvas.y) : OrvPoint(canvas.x, canvas.y);
}

OrvPoint GradientModule::toCanvas(float x, float y) const
{
    const ViewTransform* vt = paintContext ? paintContext->viewTransform : nullptr;
    if (!vt)
        return OrvPoint(x, y);
    const OrvPoint c = vt->viewToCanvas(x, y);
    return OrvPoint(c.x, c.y);
}

int GradientModule::nearestCtrlPt(float x, float y) const
{
    int best = -1;
    float bestDistance = hitRadius;
    for (size_t i = 0; i < ctrlPts.size(); ++i) {
        const float d = distance(toView(ctrlPts[i].pos), OrvPoint(x, y)) + (ctrlPts[i].isEndPt ? kEndHandicap : 0.0f);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

OrvPoint GradientModule::okPos() const
{
    if (ctrlPts.empty())
        return OrvPoint();
    const OrvPoint s = toView(ctrlPts.front().pos);
    const OrvPoint e = toView(ctrlPts.back().pos);
    const float len = distance(s, e);
    // Coinciding ends have no direction: the button sits to the right.
    const float ux = len > 0 ? (e.x - s.x) / len : 1.0f;
    const float uy = len > 0 ? (e.y - s.y) / len : 0.0f;
    return OrvPoint(e.x + ux * kOkDistance, e.y + uy * kOkDistance);
}

void GradientModule::sortCtrlPts() { std::sort(ctrlPts.begin(), ctrlPts.end(), ctrlPtBefore); }

GradientModule::CtrlPt* GradientModule::selectedCtrlPt()
{
    for (CtrlPt& p : ctrlPts) {
        if (p.id == selectedId)
            return &p;
    }
    return nullptr;
}

void GradientModule::repaint(const OrvRect* rect)
{
    if (links.repaint)
        links.repaint(rect);
}

void GradientModule::requestRender() { repaint(nullptr); }

// --- Settings ---

void GradientModule::setParams(int32_t type, int32_t sampler, float expandPixels, float colorTolerance, bool anti)
{
    fillType = type;
    samplerType = sampler;
    expand = expandPixels;
    tolerance = colorTolerance;
    antiAlias = anti;
    fill(nullptr);
}

void GradientModule::setCtrlColor(int32_t id, uint32_t color)
{
    for (CtrlPt& p : ctrlPts) {
        if (p.id == id)
            p.color = color;
    }
}

void GradientModule::setCtrlAlpha(int32_t id, float value)
{
    for (CtrlPt& p : ctrlPts) {
        if (p.id == id)
            p.alpha = value;
    }
}

void GradientModule::removeCtrl(int32_t id)
{
    ctrlPts.erase(std::remove_if(ctrlPts.begin(), ctrlPts.end(), [id](const CtrlPt& p) { return p.id == id; }),
                  ctrlPts.end());
    fill(nullptr);
}

// --- The bucket region ---

bool GradientModule::seedOnCanvas(OrvPoint seed, const OrvPoint& last, float w, float h, OrvPoint& out)
{
    struct Edge {
        OrvPoint a, b;
        bool horizontal;
        bool openEnd; // the far end of the edge does not count
    };
    const Edge edges[] = {{OrvPoint(0, 0), OrvPoint(0, h), false, false},
                          {OrvPoint(0, 0), OrvPoint(w, 0), true, false},
                          {OrvPoint(w, 0), OrvPoint(w, h), false, false},
                          {OrvPoint(0, h), OrvPoint(w, h), true, true}};
    bool found = false;
    float best = 0;
    OrvPoint winner;
    for (const Edge& edge : edges) {
        OrvPoint p;
        if (!crossLines(seed, last, edge.a, edge.b, p))
            continue;
        const bool counts = edge.horizontal ? (p.x >= 0 && (edge.openEnd ? p.x < w : p.x <= w))
                                            : (p.y >= 0 && p.y <= h);
        if (!counts)
            continue;
        const float d = distance(p, seed);
        if (!found || d < best) {
            found = true;
            best = d;
            winner = p;
        }
    }
    if (!found || !(winner.x >= 0 && winner.x <= w && winner.y >= 0 && winner.y <= h))
        return false;
    if (winner.x <= 0)
        winner.x = 1;
    if (winner.x >= w)
        winner.x = w - 1;
    if (winner.y <= 0)
        winner.y = 1;
    if (winner.y >= h)
        winner.y = h - 1;
    out = OrvPoint(winner.x, winner.y);
    return true;
}

void GradientModule::potFill(PaintPotAction* stored)
{
    if (ctrlPts.size() < 2)
        return;
    const OrvPoint seed = stored ? OrvPoint(stored->x(), stored->y()) : ctrlPts.front().pos;
    const ViewTransform* vt = paintContext ? paintContext->viewTransform : nullptr;
    const float w = vt ? vt->canvasWidth() : 0.0f, h = vt ? vt->canvasHeight() : 0.0f;
    OrvPoint at = seed;
    if (!(seed.x > 0 && seed.x < w && seed.y > 0 && seed.y < h)
        && !seedOnCanvas(seed, ctrlPts.back().pos, w, h, at)) {
        potMode = false;
        fill(nullptr);
        return;
    }
    if (!potFillRequest) {
        // Nothing can run the bucket fill: the selection alone bounds it.
        potMode = false;
        fill(nullptr);
        return;
    }
    potMode = true;
    potFillRequest(at.x, at.y, int32_t(potColor), stored, [this] { fill(nullptr); });
}

void GradientModule::fillPotAction(PaintPotAction* stored, int32_t color, float x, float y, bool inLayerMask,
                                   PaintPotAction* out)
{
    if (!out)
        return;
    if (stored) {
        out->CopyFrom(*stored);
        return;
    }
    out->Clear();
    const QString reference = samplerType == SampleReference && links.referenceLayerId ? links.referenceLayerId()
                                                                                        : QString();
    out->set_referlayerid(reference.toStdString());
    out->set_sampleforall(samplerType == SampleAll);
    out->set_antialias(antiAlias);
    out->set_layerid(std::string());
    out->set_expandpixelcount(int32_t(expand));
    out->set_tolerance(int32_t(tolerance));
    out->set_newcolor(color);
    out->set_x(x);
    out->set_y(y);
    out->set_ver(11);
    out->set_iseraser(false);
    out->set_inlayermask(inLayerMask);
}

void GradientModule::loadParams(GradientFillParams* params)
{
    if (!params || params->ctrlPts.empty())
        return;
    ctrlPts = params->ctrlPts;
    for (CtrlPt& p : ctrlPts)
        unpackCtrlColor(p.color, p.color, p.alpha);
    fillType = params->fillType;
    alpha = params->alpha;
    potMode = params->maskType > 1 && params->pot;
    if (params->pot)
        antiAlias = params->pot->antialias();
    if (potMode)
        potFill(params->pot.get());
    else
        fill(nullptr);
}

// --- Editing ---

void GradientModule::touchBegin(float x, float y, bool secondary, int64_t timeMs)
{
    if (secondary) {
        const int i = nearestCtrlPt(x, y);
        if (i >= 0 && !ctrlPts[size_t(i)].isEndPt && links.postToHost) {
            const int32_t id = ctrlPts[size_t(i)].id;
            const OrvPoint v = toView(ctrlPts[size_t(i)].pos);
            links.postToHost([id, v](OrvPaintCallback& host) { host.showRemoveGradientFillCtrlView(id, v.x, v.y); });
        }
        return;
    }
    if (state != Armed) {
        state = Idle;
        selectedId = 0;
        touchStartTime = timeMs;
        maxMove = 0;
        touchStart = OrvPoint(x, y);
        grabOffset = OrvPoint(0, 0);
    }
    if (ctrlPts.empty()) {
        if (state == Armed) {
            const OrvPoint c = toCanvas(x, y);
            CtrlPt start(0, c.x, c.y, true, 0xFF000000u, 1.0f);
            if (!lastCtrlPts.empty()) {
                start.color = lastCtrlPts.front().color;
                start.alpha = lastCtrlPts.front().alpha;
            }
            ctrlPts.push_back(start);
            state = Creating;
            alpha = 1.0f;
            requestRender();
        } else {
            state = Armed;
            frameIndex = frameIndexProvider ? frameIndexProvider() : -1;
        }
        return;
    }
    const int grabbed = nearestCtrlPt(x, y);
    if (grabbed >= 0) {
        const CtrlPt& p = ctrlPts[size_t(grabbed)];
        state = Dragging;
        selectedId = p.id;
        const OrvPoint v = toView(p.pos);
        grabOffset = OrvPoint(v.x - x, v.y - y);
        return;
    }
    if (distance(OrvPoint(x, y), okPos()) < hitRadius) {
        state = Confirming;
        requestRender();
        return;
    }
    if (ctrlPts.size() >= 2
        && distanceToSegment(OrvPoint(x, y), toView(ctrlPts.front().pos), toView(ctrlPts.back().pos)) < hitRadius) {
        if (int(ctrlPts.size()) < kMaxTapCtrlPts)
            addInnerOnLine(x, y);
        return;
    }
    state = Armed;
    frameIndex = frameIndexProvider ? frameIndexProvider() : -1;
}

void GradientModule::addInnerOnLine(float x, float y)
{
    const OrvPoint first = ctrlPts.front().pos, last = ctrlPts.back().pos;
    const OrvPoint c = toCanvas(x, y);
    const OrvPoint p = projectOntoLine(c.x, c.y, first.x, first.y, last.x, last.y);
    const float d1 = distance(first, p), d2 = distance(last, p);
    const float t = d1 + d2 > 0 ? d1 / (d1 + d2) : 0.0f;
    const OrvPoint at = lerp(first, last, t);
    const CtrlPt inner(t, at.x, at.y, false, 0xFFFFFFFFu, 1.0f);
    ctrlPts.push_back(inner);
    sortCtrlPts();
    selectedId = inner.id;
    state = Dragging;
    requestRender();
    const OrvPoint v = toView(inner.pos);
    grabOffset = OrvPoint(v.x - x, v.y - y);
}

void GradientModule::touchMove(float x, float y, bool secondary)
{
    if (secondary)
        return;
    const OrvPoint q = toCanvas(x + grabOffset.x, y + grabOffset.y);
    if (state == Armed && distance(OrvPoint(x, y), touchStart) > kArmSlop) {
        // A drag away from the open gradient drops it; it stays the template.
        submitFill(true, true);
        fill(nullptr);
        touchBegin(touchStart.x, touchStart.y, false, touchStartTime);
    }
    if (state == Creating) {
        if (!ctrlPts.empty() && distance(OrvPoint(x, y), toView(ctrlPts.front().pos)) > kEndStartGap)
            stretchCreating(q);
    } else if (state == Dragging) {
        maxMove = std::max(maxMove, distance(OrvPoint(x, y), touchStart));
        dragSelected(q);
        const int64_t now = nowMs();
        if (now > lastFillTime + kFillIntervalMs) {
            lastFillTime = now;
            fill(nullptr);
        }
    }
    requestRender();
}

void GradientModule::stretchCreating(const OrvPoint& q)
{
    if (ctrlPts.size() == 1) {
        CtrlPt end(1, q.x, q.y, true, 0xFFFFFFFFu, 1.0f);
        if (lastCtrlPts.size() > 1) {
            end.color = lastCtrlPts.back().color;
            end.alpha = lastCtrlPts.back().alpha;
        }
        ctrlPts.push_back(end);
    } else {
        ctrlPts.back().pos = OrvPoint(q.x, q.y);
    }
    if (lastCtrlPts.size() <= 2)
        return;
    const OrvPoint first = ctrlPts.front().pos;
    if (ctrlPts.size() < lastCtrlPts.size()) {
        for (size_t i = 1; i + 1 < lastCtrlPts.size(); ++i) {
            const CtrlPt& t = lastCtrlPts[i];
            const OrvPoint at = lerp(first, q, t.percent);
            ctrlPts.emplace_back(t.percent, at.x, at.y, false, t.color, t.alpha);
        }
        sortCtrlPts();
    } else {
        for (size_t i = 1; i + 1 < ctrlPts.size(); ++i) {
            const OrvPoint at = lerp(first, q, ctrlPts[i].percent);
            ctrlPts[i].pos = at;
        }
    }
}

void GradientModule::dragSelected(const OrvPoint& q)
{
    CtrlPt* sel = selectedCtrlPt();
    if (!sel || ctrlPts.size() < 2)
        return;
    if (sel->isEndPt) {
        sel->pos = OrvPoint(q.x, q.y);
        const OrvPoint first = ctrlPts.front().pos, last = ctrlPts.back().pos;
        for (size_t i = 1; i + 1 < ctrlPts.size(); ++i)
            ctrlPts[i].pos = lerp(first, last, ctrlPts[i].percent);
        return;
    }
    const OrvPoint first = ctrlPts.front().pos, last = ctrlPts.back().pos;
    const OrvPoint p = projectOntoLine(q.x, q.y, first.x, first.y, last.x, last.y);
    const float e = distance(first, p), k = distance(p, last), l = distance(first, last);
    if (e + k > kBeyondEnd * l) {
        // Past an end: the point sits exactly on that end.
        sel->percent = e > k ? 1.0f : 0.0f;
        sel->pos = e > k ? last : first;
    } else {
        const float t = e + k > 0 ? e / (e + k) : 0.0f;
        sel->percent = t;
        sel->pos = lerp(first, last, t);
    }
    sortCtrlPts();
}

void GradientModule::touchEnd(float, float, bool, bool secondary, int64_t timeMs)
{
    if (secondary)
        return;
    switch (state) {
    case Creating:
        if (ctrlPts.size() < 2)
            ctrlPts.clear();
        else
            potFill(nullptr);
        break;
    case Dragging: {
        const CtrlPt* sel = selectedCtrlPt();
        const bool tap = maxMove < tapSlop && timeMs - touchStartTime < kTapMs;
        if (tap && sel) {
            if (links.postToHost) {
                const int32_t id = sel->id;
                const uint32_t color = sel->color;
                const float a = sel->alpha;
                const OrvPoint v = toView(sel->pos);
                links.postToHost(
                    [id, color, a, v](OrvPaintCallback& host) { host.selectGradientFillCtrl(id, color, a, v.x, v.y); });
            }
        } else {
            fill(nullptr);
        }
        break;
    }
    case Confirming:
        submitFill(false, true);
        break;
    default:
        break;
    }
    state = Idle;
    requestRender();
}

void GradientModule::submitFill(bool discard, bool withCtrlPts)
{
    if (!discard && ctrlPts.size() >= 2) {
        LayerManager* layers = paintContext ? paintContext->layerManager : nullptr;
        const int key = paintContext && paintContext->params ? paintContext->params->canvasKey : 0;
        LayerOrGroupItem* item = layers ? layers->getActiveItem(key) : nullptr;
        if (!item)
            return;
        GradientFillParams params;
        params.layerId = item->getId();
        params.fillType = fillType;
        params.maskType = maskType;
        params.alpha = alpha;
        if (withCtrlPts) {
            params.ctrlPts = ctrlPts;
            for (CtrlPt& p : params.ctrlPts)
                p.color = packCtrlColor(p.color, p.alpha);
        }
        if (submitCallback)
            submitCallback(&params, &area);
        potRect = OrvRect();
        pendingRefresh = OrvRect();
        area = OrvRect();
        state = Idle;
    }
    if (ctrlPts.size() >= 2) {
        for (CtrlPt& p : ctrlPts)
            p.color |= 0xFF000000u;
        lastCtrlPts = ctrlPts;
    }
    ctrlPts.clear();
    if (discard)
        pendingRefresh = united(pendingRefresh, area);
    area = OrvRect();
}

void GradientModule::applyFill(bool apply, bool withCtrlPts) { submitFill(!apply, withCtrlPts); }

bool GradientModule::cancelEdit()
{
    if (ctrlPts.empty())
        return false;
    submitFill(true, true);
    return true;
}
