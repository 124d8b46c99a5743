// Drawing the composite into the view: surround, canvas background, the
// composite through the view transform, the pixel grid, placed canvases.
#include "LayerCompositor.h"

#include "CanvasDrawing.h"
#include "ColorWord.h"
#include "CompositionShaders.h"
#include "DisplayUnits.h"
#include "GLTexture.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

using namespace canvas_drawing;

namespace {
constexpr float kGridMinZoom = 25.0f;
constexpr uint32_t kGridColor = 0x66000000u;
// Placed canvases stand on their anchor: texture row 0 at the anchor.
constexpr float kPlacedTexcoords[12] = {0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1};

bool opaqueBackground(const PresentParams& p)
{
    return p.bgVisible && (p.bgColor >> 24) == 0xFFu;
}

void drawWarped(OrvCanvas& canvas, const QMatrix4x4& matrix, const float* vertices, const float* texcoords,
                bool highQuality, const ColorTransformList* transforms)
{
    WarpedDraw draw;
    draw.opacity = 1.0f;
    draw.matrix = matrix;
    draw.vertices = vertices;
    draw.texcoords = texcoords;
    draw.blendSource = 1;
    draw.highQuality = highQuality;
    draw.transforms = transforms;
    canvas.drawCanvasWarped(draw);
}
} // namespace

// Where the canvas goes in the view and how it is drawn there.
struct LayerCompositor::CanvasPlacement {
    QMatrix4x4 matrix;
    const float* quad = nullptr;
    const float* texcoords = nullptr;
    bool background = false;
    bool placedCanvases = false;
};

ViewTransform* LayerCompositor::view() const
{
    return viewOf(m_manager.context);
}

void LayerCompositor::presentCanvas(const PresentParams& params, OrvCanvas& composite)
{
    ViewTransform* v = view();
    if (!v)
        return;
    const bool opaquePaper = !params.paperPath.isEmpty() && opaqueBackground(params) && params.mergeAllCount <= 1;
    CanvasPlacement placement;
    placement.matrix = v->getViewMvp();
    placement.quad = v->canvasVertices();
    placement.texcoords = v->canvasTexcoords();
    placement.background = params.surroundPatternOn
        && (params.renderingFrame || !opaqueBackground(params)) && !opaquePaper;
    placement.placedCanvases = true;
    presentWith(params, composite, placement);
}

void LayerCompositor::presentCanvasInto(const PresentParams& params, OrvCanvas& composite, const float* quad)
{
    ViewTransform* v = view();
    if (!v || !quad)
        return;
    CanvasPlacement placement;
    placement.matrix = v->getViewPixelMvp();
    placement.quad = quad;
    placement.texcoords = v->canvasTexcoords();
    placement.background = params.surroundPatternOn && !opaqueBackground(params);
    presentWith(params, composite, placement);
}

void LayerCompositor::presentWith(const PresentParams& params, OrvCanvas& composite,
                                  const CanvasPlacement& placement)
{
    ViewTransform* v = view();
    QOpenGLExtraFunctions& f = glf();
    f.glBindFramebuffer(GL_FRAMEBUFFER, params.framebuffer);
    f.glViewport(params.viewport[0], params.viewport[1], params.viewport[2], params.viewport[3]);
    f.glDisable(GL_BLEND);

    float rgba[4], rgba1[4], vertices[18];
    BgShader2* surround = ShaderManager::getInstance()->getBgShader2();
    if (surround->bind()) {
        surround->setColor(argbToPremultipliedRgba(params.surroundColor, 1.0f, rgba));
        surround->setColor1(argbToPremultipliedRgba(
            params.surroundPatternOn ? params.surroundColor2 : params.surroundColor, 1.0f, rgba1));
        surround->setUnitSize(dp2px(params.surroundUnitDp));
        surround->setLineW(1.0f);
        ViewTransform::rectToVertices(0, 0, float(params.viewport[2]), float(params.viewport[3]), vertices);
        drawSix(*surround, v->getViewPixelMvp(), vertices);
    }
    if (placement.background) {
        BgShader* background = ShaderManager::getInstance()->getBgShader();
        if (background->bind()) {
            enableBlend(f, kOverSrc, kOverDst);
            background->setColor(argbToPremultipliedRgba(params.bgColor, 1.0f, rgba));
            background->setBgVisible(false);
            background->setUnitSize(20.0f);
            background->setType(1);
            drawSix(*background, placement.matrix, placement.quad);
            f.glDisable(GL_BLEND);
        }
    }
    const bool highQuality = params.pixelCanvas || !params.upInterpolation;
    drawWarped(composite, placement.matrix, placement.quad, placement.texcoords, highQuality, params.transforms);

    const float zoom = v->getScale();
    if ((params.pixelCanvas || params.upShowGrid) && zoom > kGridMinZoom) {
        drawPixelGrid(params.canvasWidth, params.canvasHeight, placement.matrix, placement.quad, placement.texcoords,
                      zoom, std::min(1.0f, (zoom - kGridMinZoom) * 0.1f));
    }
    if (placement.placedCanvases)
        drawSubCanvases(params);
}

void LayerCompositor::drawPixelGrid(int canvasWidth, int canvasHeight, const QMatrix4x4& matrix, const float* quad,
                                    const float* texcoords, float zoom, float fade)
{
    GridLineShader* grid = ShaderManager::getInstance()->getGridLineShader();
    if (!grid->bind())
        return;
    QOpenGLExtraFunctions& f = glf();
    enableBlend(f, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float transparent[4] = {0, 0, 0, 0};
    float line[4];
    grid->setColor(transparent);
    grid->setColor1(argbToPremultipliedRgba(kGridColor, fade, line));
    grid->setUnitSize(1.0f);
    grid->setLineW(1.5f / zoom);
    grid->setCanvSize(float(canvasWidth), float(canvasHeight));
    grid->setInTexcoord(texcoords, 12);
    drawSix(*grid, matrix, quad);
    f.glDisable(GL_BLEND);
}

void LayerCompositor::drawSubCanvases(const PresentParams& params)
{
    ViewTransform* v = view();
    if (!v)
        return;
    const float angle = v->getRotation();
    const float c = std::cos(angle), s = std::sin(angle);
    for (const PlacedCanvas& placed : params.placedCanvases) {
        if (!placed.canvas || !placed.canvas->texture || !placed.shown
            || !(params.composeTargetVisible && params.composeTargetVisible(placed.canvasKey))
            || (placed.ownerId == params.engineId && !params.replayMode))
            continue;
        const OrvPoint p = v->canvasToView(placed.anchorX, placed.anchorY);
        const float w = float(placed.canvas->texture->width());
        const float h = float(placed.canvas->texture->height());
        float vertices[18];
        ViewTransform::quadToVertices(OrvPoint(p.x, p.y), OrvPoint(p.x + w * c, p.y + w * s),
                                      OrvPoint(p.x + h * s, p.y - h * c),
                                      OrvPoint(p.x + w * c + h * s, p.y - h * c + w * s), vertices);
        drawWarped(*placed.canvas, v->getViewPixelMvp(), vertices, kPlacedTexcoords, false, nullptr);
    }
}
