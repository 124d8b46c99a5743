// Drawing of the change-canvas mode, and the links the resize needs of the
// draft, the host and the display.
#include "OrvGLView.h"

#include "CanvasDrawing.h"
#include "ColorWord.h"
#include "DisplayUnits.h"
#include "DraftEntity.h"
#include "Layer.h"
#include "LayerCompositor.h"
#include "LayerManager.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "SelectionShaders.h"
#include "ShaderManager.h"
#include "UtilityShaders.h"
#include "ViewTransform.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kFrameColor = 0xFFB3B3B3u;
constexpr uint32_t kGuideColor = 0xFF0090FFu;

struct Vec2 {
    float x = 0;
    float y = 0;
};

Vec2 toView(const ViewTransform& vt, float x, float y)
{
    const OrvPoint p = vt.canvasToView(x, y);
    return {p.x, p.y};
}

Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

void addLine(std::vector<float>& out, const Vec2& a, const Vec2& b)
{
    out.insert(out.end(), {a.x, a.y, 0.0f, b.x, b.y, 0.0f});
}

// A filled rectangle by centre and half extents, as two triangles.
void addBar(std::vector<float>& out, float cx, float cy, float hw, float hh)
{
    const float l = cx - hw, r = cx + hw, t = cy - hh, b = cy + hh;
    out.insert(out.end(), {l, t, 0, r, t, 0, l, b, 0, l, b, 0, r, t, 0, r, b, 0});
}

// The twelve handle bars around a frame [l, r] x [t, b] in view pixels
// (y down): two at each corner, reaching s beyond it and 5 s along the
// edges, and one of 6 s on the middle of each edge, all outside the frame.
std::vector<float> handleBars(float l, float t, float r, float b, float s)
{
    std::vector<float> out;
    const float longHalf = 3 * s;
    const float shortHalf = s / 2;
    const float mx = (l + r) / 2, my = (t + b) / 2;
    // Corners: (x, y, direction inwards along x, along y).
    const float corners[4][4] = {{l, t, 1, 1}, {l, b, 1, -1}, {r, b, -1, -1}, {r, t, -1, 1}};
    for (const auto& c : corners) {
        const float x = c[0], y = c[1], ix = c[2], iy = c[3];
        // Horizontal bar from s beyond the corner to 5 s along the edge.
        addBar(out, x + ix * 2 * s, y - iy * shortHalf, longHalf, shortHalf);
        addBar(out, x - ix * shortHalf, y + iy * 2 * s, shortHalf, longHalf);
    }
    addBar(out, mx, t - shortHalf, longHalf, shortHalf);
    addBar(out, mx, b + shortHalf, longHalf, shortHalf);
    addBar(out, l - shortHalf, my, shortHalf, longHalf);
    addBar(out, r + shortHalf, my, shortHalf, longHalf);
    return out;
}

void drawDotLines(DotLineShader& dots, const QMatrix4x4& mvp, const std::vector<float>& lines, uint32_t argb,
                  float widthPx)
{
    if (lines.empty() || !dots.bind())
        return;
    float rgba[4];
    argbToPremultipliedRgba(argb, 1.0f, rgba);
    dots.setUniformMatrix4(dots.mvpLocation(), mvp);
    dots.bindPositions(lines.data(), int(lines.size()));
    dots.setVColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    dots.setVColor2(rgba[0], rgba[1], rgba[2], rgba[3]);
    dots.setDist(dp2px(6));
    dots.setLineK(1.0f);
    dots.glLineWidth(widthPx);
    if (dots.canDraw())
        dots.glDrawArrays(GL_LINES, 0, GLsizei(lines.size() / 3));
    dots.release();
}

} // namespace

void OrvGLView::renderChangeCanvas()
{
    PaintParams* params = context ? context->params : nullptr;
    ViewTransform* vt = context ? context->viewTransform : nullptr;
    if (!draftLoaded || closing || !params || !context->layerManager || !vt)
        return;
    if (QQuickWindow* host = window.load())
        params->devicePixelRatio = float(host->effectiveDevicePixelRatio());
    RenderAssist* assist = getRenderAssist(params->canvasKey);
    fillFrameInputs(*assist, nullptr);
    params->viewportWidth = viewportWidth;
    params->viewportHeight = viewportHeight;
    // The mode shows the composite as it is; no live stroke takes part.
    chooseStrokeOpacity(*assist, true);
    context->layerManager->composeTrees(QMap<int, QList<LayerOrGroupItem*>>());

    const Vec2 tl = toView(*vt, resizeRect[0], resizeRect[1]);
    const Vec2 tr = toView(*vt, resizeRect[2], resizeRect[1]);
    const Vec2 br = toView(*vt, resizeRect[2], resizeRect[3]);
    const Vec2 bl = toView(*vt, resizeRect[0], resizeRect[3]);

    if (currentToolId == TOOL_ID_Change_Image) {
        // The view's canvas quad with each vertex moved to the frame corner
        // it stands for, so the texture corners still match.
        float mapped[18];
        const float* canvasQuad = vt->canvasVertices();
        for (int i = 0; i < 6; ++i) {
            const bool right = canvasQuad[i * 3] > float(canvasWidth) / 2;
            const bool bottom = canvasQuad[i * 3 + 1] > float(canvasHeight) / 2;
            const Vec2& v = right ? (bottom ? br : tr) : (bottom ? bl : tl);
            mapped[i * 3] = v.x;
            mapped[i * 3 + 1] = v.y;
            mapped[i * 3 + 2] = 0;
        }
        presentCanvas(mapped);
    } else {
        presentCanvas();
    }

    const QMatrix4x4 mvp = vt->getViewPixelMvp();
    std::vector<float> lines;
    addLine(lines, tl, tr);
    addLine(lines, tr, br);
    addLine(lines, br, bl);
    addLine(lines, bl, tl);
    for (float third : {1.0f / 3.0f, 2.0f / 3.0f}) {
        addLine(lines, lerp(tl, bl, third), lerp(tr, br, third));
        addLine(lines, lerp(tl, tr, third), lerp(bl, br, third));
    }

    const float s = dp2px(6);
    const std::vector<float> bars = handleBars(std::min(tl.x, br.x), std::min(tl.y, br.y), std::max(tl.x, br.x),
                                               std::max(tl.y, br.y), s);
    glDisable(GL_BLEND);
    ColorShader* color = ShaderManager::getInstance()->getColorShader();
    if (color->bind()) {
        float rgba[4];
        argbToPremultipliedRgba(kFrameColor, 1.0f, rgba);
        color->setUniformMatrix4(color->mvpLocation(), mvp);
        color->setVColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        color->bindPositions(bars.data(), int(bars.size()));
        if (color->canDraw())
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(bars.size() / 3));
        color->release();
    }

    canvas_drawing::enableBlend(*this, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DotLineShader* dots = ShaderManager::getInstance()->getDotLineShader();
    const float lineWidth = dp2px(2);
    drawDotLines(*dots, mvp, lines, kFrameColor, lineWidth);

    // Guides the frame snapped to, while the frame is being dragged.
    if (resizeSnap && (resizeMask & 63) != 0 && resizeAnchor >= 0) {
        const Vec2 c0 = toView(*vt, 0, 0);
        const Vec2 c1 = toView(*vt, float(canvasWidth), float(canvasHeight));
        const float e = float(int(dp2px(70)));
        const float minX = std::min({tl.x, br.x, c0.x, c1.x}) - e;
        const float maxX = std::max({tl.x, br.x, c0.x, c1.x}) + e;
        const float minY = std::min({tl.y, br.y, c0.y, c1.y}) - e;
        const float maxY = std::max({tl.y, br.y, c0.y, c1.y}) + e;
        const float w = float(canvasWidth), h = float(canvasHeight);
        std::vector<float> guides;
        const std::pair<int, float> horizontal[] = {{1, 0.0f}, {2, h / 2}, {4, h}};
        for (const auto& [bit, y] : horizontal) {
            if (resizeMask & bit) {
                const float vy = toView(*vt, 0, y).y;
                addLine(guides, {minX, vy}, {maxX, vy});
            }
        }
        const std::pair<int, float> vertical[] = {{8, 0.0f}, {16, w / 2}, {32, w}};
        for (const auto& [bit, x] : vertical) {
            if (resizeMask & bit) {
                const float vx = toView(*vt, x, 0).x;
                addLine(guides, {vx, minY}, {vx, maxY});
            }
        }
        drawDotLines(*dots, mvp, guides, kGuideColor, lineWidth);
    }
    glLineWidth(1);
    glDisable(GL_BLEND);
}

void OrvGLView::installResizeLinks()
{
    // moveGuides belongs to the mirror and perspective tools, which chain
    // their own moves onto it as they are made.
    resizeLinks.storeCanvasSize = [this](int width, int height, int rateType) {
        if (context && context->draft)
            context->draft->setCanvasSize(width, height, 0, 0, rateType, false, false);
    };
    resizeLinks.onChangeCanvas = [this](int width, int height, bool keepRatio, bool snap) {
        if (OrvPaintCallback* host = m_callback)
            host->onChangeCanvas(width, height, keepRatio, snap);
    };
    resizeLinks.dp2px = [](float dp) { return ::dp2px(int(std::lround(dp))); };
}
