// The change-canvas frame: handle picking, dragging with keep-ratio and
// snapping to the old canvas's edges and centre lines.
#include "OrvGLView.h"

#include "CanvasSizeChangeRet.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "ViewTransform.h"

#include <cmath>

namespace {

// Which edges a handle moves: left, top, right, bottom.
struct Edges {
    bool left, top, right, bottom;
};

Edges edgesOf(int handle)
{
    switch (handle) {
    case 0: return {true, true, true, true};
    case 1: return {true, true, false, false};
    case 2: return {true, false, false, false};
    case 3: return {true, false, false, true};
    case 4: return {false, false, false, true};
    case 5: return {false, false, true, true};
    case 6: return {false, false, true, false};
    case 7: return {false, true, true, false};
    case 8: return {false, true, false, false};
    default: return {false, false, false, false};
    }
}

bool onLine(float value, float guide)
{
    return std::fabs(value - guide) <= 1e-5f * std::max(1.0f, std::max(std::fabs(value), std::fabs(guide)));
}

// The press ratio m kept on the frame, by the handle being dragged.
void keepRatio(int handle, float m, float& l, float& t, float& r, float& b)
{
    const float w = r - l, h = b - t;
    if (h == 0 || m == 0)
        return;
    const float ratio = w / h;
    switch (handle) {
    case 1: if (m < ratio) t = b - w / m; else l = r - h * m; break;
    case 3: if (m < ratio) b = t + w / m; else l = r - h * m; break;
    case 5: if (m < ratio) b = t + w / m; else r = l + h * m; break;
    case 7: if (m < ratio) t = b - w / m; else r = l + h * m; break;
    case 2:
    case 6: {
        const float d = (h - w / m) / 2;
        t += d;
        b -= d;
        break;
    }
    case 4:
    case 8: {
        const float d = (w - h * m) / 2;
        l += d;
        r -= d;
        break;
    }
    default: break;
    }
}

// One axis of the frame snapped: near and far edge against the guides 0,
// size and size / 2. Returns the guide bits set (low, centre, high).
int snapAxis(float& nearEdge, float& farEdge, bool moveNear, bool moveFar, float size, float distance, int lowBit,
             int centreBit, int highBit)
{
    int bits = 0;
    const float guides[3] = {0, size, size / 2};
    const int guideBits[3] = {lowBit, highBit, centreBit};
    if (moveNear && moveFar) {
        // The whole frame moves: the first candidate in range translates it.
        struct Candidate {
            int edge; // 0 near, 1 far, 2 centre
            int guide;
        };
        const Candidate order[7] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2}};
        bool snapped = false;
        for (const Candidate& c : order) {
            const float value = c.edge == 0 ? nearEdge : c.edge == 1 ? farEdge : (nearEdge + farEdge) / 2;
            const float guide = guides[c.guide];
            if (!snapped && std::fabs(value - guide) < distance) {
                const float shift = guide - value;
                nearEdge += shift;
                farEdge += shift;
                bits |= guideBits[c.guide];
                snapped = true;
            } else if (snapped && onLine(value, guide)) {
                bits |= guideBits[c.guide];
            }
        }
        return bits;
    }
    for (int e = 0; e < 2; ++e) {
        float& edge = e == 0 ? nearEdge : farEdge;
        const bool moves = e == 0 ? moveNear : moveFar;
        for (int g = 0; g < 3; ++g) {
            if (moves && std::fabs(edge - guides[g]) < distance) {
                edge = guides[g];
                bits |= guideBits[g];
            } else if (!moves && onLine(edge, guides[g])) {
                bits |= guideBits[g];
            }
        }
    }
    if (onLine((nearEdge + farEdge) / 2, size / 2))
        bits |= centreBit;
    return bits;
}

} // namespace

void OrvGLView::snapChangeCanvasFrame(float& left, float& top, float& right, float& bottom)
{
    const ViewTransform* vt = context ? context->viewTransform : nullptr;
    const float zoom = vt && vt->getScale() > 0 ? vt->getScale() : 1.0f;
    const float dp = resizeLinks.dp2px ? resizeLinks.dp2px(30) : 30.0f;
    const float distance = float(int(dp / zoom));
    const Edges e = edgesOf(resizeAnchor);
    resizeMask = 0;
    resizeMask |= snapAxis(top, bottom, e.top, e.bottom, float(canvasHeight), distance, 1, 2, 4);
    resizeMask |= snapAxis(left, right, e.left, e.right, float(canvasWidth), distance, 8, 16, 32);
}

void OrvGLView::handleChangeCanvas(const OrvTouchEvent* event)
{
    if (!event || event->pointCount < 1 || !context || !context->viewTransform)
        return;
    const ViewTransform* vt = context->viewTransform;
    const float x = event->points[0].x, y = event->points[0].y;
    float& l = resizeRect[0];
    float& t = resizeRect[1];
    float& r = resizeRect[2];
    float& b = resizeRect[3];
    if (event->action == 0) {
        pressPos[0] = x;
        pressPos[1] = y;
        const OrvPoint a = vt->canvasToView(l, t);
        const OrvPoint c = vt->canvasToView(r, b);
        const float radius = resizeLinks.dp2px ? resizeLinks.dp2px(20) : 20.0f;
        const float midX = (a.x + c.x) / 2, midY = (a.y + c.y) / 2;
        const struct {
            int handle;
            float hx, hy;
        } handles[8] = {{1, a.x, a.y}, {3, a.x, c.y}, {5, c.x, c.y}, {7, c.x, a.y},
                        {2, a.x, midY}, {4, midX, c.y}, {6, c.x, midY}, {8, midX, a.y}};
        resizeAnchor = -1;
        for (const auto& h : handles) {
            if (std::hypot(x - h.hx, y - h.hy) < radius) {
                resizeAnchor = h.handle;
                break;
            }
        }
        if (resizeAnchor < 0 && a.x < x && x < c.x && a.y < y && y < c.y)
            resizeAnchor = 0;
        resizeValues[0] = b - t != 0 ? (r - l) / (b - t) : 1.0f;
        resizeValues[1] = l;
        resizeValues[2] = t;
        resizeValues[3] = r;
        resizeValues[4] = b;
        if (currentToolId != orv::resize::kToolChangeCanvas)
            resizeSnap = false;
        return;
    }
    if (event->action != 2) {
        resizeAnchor = -1;
        if (resizeSnap && resizeMask != 0)
            renderCanvas();
        return;
    }
    if (resizeAnchor < 0)
        return;
    const OrvPoint down = vt->viewToCanvas(pressPos[0], pressPos[1]);
    const OrvPoint now = vt->viewToCanvas(x, y);
    const float dx = now.x - down.x, dy = now.y - down.y;
    const Edges e = edgesOf(resizeAnchor);
    float nl = resizeValues[1] + (e.left ? dx : 0);
    float nt = resizeValues[2] + (e.top ? dy : 0);
    float nr = resizeValues[3] + (e.right ? dx : 0);
    float nb = resizeValues[4] + (e.bottom ? dy : 0);
    const float m = resizeValues[0];
    if (resizeKeepRatio)
        keepRatio(resizeAnchor, m, nl, nt, nr, nb);
    if (resizeSnap) {
        snapChangeCanvasFrame(nl, nt, nr, nb);
        if (resizeKeepRatio) {
            keepRatio(resizeAnchor, m, nl, nt, nr, nb);
            snapChangeCanvasFrame(nl, nt, nr, nb);
        }
    }
    const float minSide = float(minCanvasSize);
    if (resizeKeepRatio) {
        if (nr - nl > minSide && nb - nt > minSide) {
            l = nl;
            t = nt;
            r = nr;
            b = nb;
        }
    } else {
        if (nr - nl > minSide) {
            l = nl;
            r = nr;
        }
        if (nb - nt > minSide) {
            t = nt;
            b = nb;
        }
    }
    if (resizeLinks.onChangeCanvas) {
        auto notify = resizeLinks.onChangeCanvas;
        const int w = int(r - l), h = int(b - t);
        const bool keep = resizeKeepRatio, snap = resizeSnap;
        postEvent([notify, w, h, keep, snap] { notify(w, h, keep, snap); });
    }
    renderCanvas();
}
