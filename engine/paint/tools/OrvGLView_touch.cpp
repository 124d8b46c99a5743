// The view's stroke smoothing: one touch module per view, kept across
// strokes so the smoothing setting lasts until the host changes it, and the
// preview of the part of a smoothed stroke that has not settled yet.
#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "OrvCanvas.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "StrokePathSet.h"
#include "TouchModule.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>

TouchModule& OrvGLView::touchModuleState()
{
    if (!touchModule)
        touchModule = std::make_shared<TouchModule>(context);
    return *touchModule;
}

void OrvGLView::setLineSmoothInGLThread(float amount)
{
    touchModuleState().setSmooth(TouchModule::kModeWindow, amount);
}

OrvPoint* OrvGLView::tailPreviewTarget(TouchModule& touch, float viewX, float viewY, float pressure,
                                       float pressureScale, float secondary)
{
    if (!smoothingPreview || !strokeBrush || !context || !context->viewTransform || touch.isBypassed(strokeBrush.get()))
        return nullptr;
    const Brush& brush = *strokeBrush;
    // Tapers and the dual pass rewrite what the path already drew; their
    // strokes show only what settled.
    if (strokeLineType != DrawLine::NORMAL || strokeSmear || brush.opentaper()
        || (brush.usedualbrush() && brush.has_dualbrush()))
        return nullptr;
    const OrvPoint c = context->viewTransform->viewToCanvas(viewX, viewY);
    const float p = (pressure >= 0 ? pressure : 100.0f) * pressureScale;
    const float s = (secondary >= 0 ? secondary : (pressure >= 0 ? pressure : 100.0f)) * pressureScale;
    tailPending = OrvPoint(c.x, c.y, p, rotationAngle, tiltAngle, s);
    return &tailPending;
}

void OrvGLView::drawTailPreview(RenderAssist& assist, const std::function<void()>& tail)
{
    if (!tail || !strokePaths || !strokeBrush || !assist.strokeTexture0 || !assist.strokeTexture0->hasTexture())
        return;
    // The extension runs from the last settled point through the smoothing
    // window to the pen; the brush reaches its width beyond.
    const TouchModule& touch = touchModuleState();
    OrvRect reach(tailPending.x, tailPending.y, tailPending.x, tailPending.y);
    const auto include = [&reach](float x, float y) {
        reach.left = std::min(reach.left, x);
        reach.top = std::min(reach.top, y);
        reach.right = std::max(reach.right, x);
        reach.bottom = std::max(reach.bottom, y);
    };
    for (const OrvPoint& p : touch.window)
        include(p.x, p.y);
    if (currentLine && currentLine->points_size() > 0) {
        const DrawPoint& last = currentLine->points(currentLine->points_size() - 1);
        include(last.x(), last.y());
    }
    const float margin = std::max(strokeBrush->width(), lastDabSize) * 1.5f + 4.0f + tailPreviewMargin;
    reach = OrvRect(std::floor(reach.left - margin), std::floor(reach.top - margin), std::ceil(reach.right + margin),
                    std::ceil(reach.bottom + margin));
    clampToCanvas(reach);
    if (reach.isEmpty())
        return;

    TailPreview preview;
    preview.rect = reach;
    const int copies = strokePaths->mirror() ? 3 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        OrvCanvas* canvas = assist.strokeTexture(copy);
        if (!canvas || !canvas->hasTexture())
            continue;
        std::vector<uint8_t> bytes(std::size_t(canvas->getDataSize(&reach)));
        if (bytes.empty() || !canvas->getRectData(bytes.data(), int64_t(bytes.size()), &reach))
            return; // what cannot be put back is not drawn
        preview.saved.emplace_back(canvas, std::move(bytes));
    }

    // The tail extends the path; once drawn, the path goes back to what settled.
    const OrvRect settled = eventRect;
    eventRect = OrvRect();
    tail();
    drawStrokeSegment(assist, false);
    strokePaths->restoreSnapshot(false);
    const OrvRect drawn = eventRect;
    eventRect = settled;
    OrvRect inside = drawn;
    if (!drawn.isEmpty() && (!inside.intersect(reach) || inside.left > drawn.left || inside.top > drawn.top
                             || inside.right < drawn.right || inside.bottom < drawn.bottom)) {
        // Dabs landed outside the saved area: later previews save more.
        tailPreviewMargin += margin;
        qCInfo(lcOrvView) << "tail preview reached past its saved area; margin now" << tailPreviewMargin;
    }
    tailPreview = std::move(preview);
    // The live composition covers the preview and what an earlier one gave back.
    OrvRect update = assist.updateRect;
    update.unite(drawn);
    update.unite(tailShownRect);
    tailShownRect = OrvRect();
    prepareRenderAssist(context->params->canvasKey, {update}, nullptr);
    if (!update.isEmpty())
        repaintStrokeArea(update);
}

void OrvGLView::discardTailPreview(RenderAssist&)
{
    if (tailPreview.rect.isEmpty())
        return;
    for (auto& [canvas, bytes] : tailPreview.saved) {
        if (canvas && canvas->hasTexture())
            canvas->setRectData(bytes.data(), int64_t(bytes.size()), &tailPreview.rect);
    }
    const OrvRect rect = tailPreview.rect;
    tailPreview = TailPreview();
    tailShownRect.unite(rect);
    repaintStrokeArea(rect);
}
