// The renderers' reports of a running stroke: dab size and end angle, and
// the dirty region of each dab batch, copied between the working canvases
// and kept as restore and refresh areas for the next segment.
#include "OrvGLView.h"

#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "MirrorSymmetry.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "StrokeSession.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

// Integer GL rectangle of a top-down canvas rectangle, clipped to the canvas.
bool glRect(const OrvCanvas& canvas, const OrvRect& rect, OrvIntRect& out)
{
    const int left = std::max(0, int(std::floor(rect.left)));
    const int top = std::max(0, int(std::floor(rect.top)));
    const int right = std::min(canvas.width(), int(std::ceil(rect.right)));
    const int bottom = std::min(canvas.height(), int(std::ceil(rect.bottom)));
    if (left >= right || top >= bottom)
        return false;
    out = OrvIntRect(left, canvas.height() - bottom, right, canvas.height() - top);
    return true;
}

void copyRegion(OrvCanvas* from, OrvCanvas* to, const OrvRect& rect)
{
    OrvIntRect gl;
    if (!OrvCanvas::usable(from) || !OrvCanvas::usable(to) || !glRect(*to, rect, gl))
        return;
    to->copyRectFrom(*from, gl.left, gl.top, gl.right - gl.left, gl.bottom - gl.top);
}

// The mirror images of a rectangle: the bounds of each copy of its corners,
// the original left out.
QList<OrvRect> mirrorRects(const MirrorInfo* mirror, const OrvRect& rect)
{
    QList<OrvRect> out;
    if (!mirror || rect.isEmpty() || orv::schema::mirrorCopyCount(*mirror) <= 1)
        return out;
    const QPointF corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom},
                                {rect.right, rect.bottom}};
    std::vector<std::vector<QPointF>> copies;
    for (const QPointF& corner : corners)
        copies.push_back(orv::schema::mirrorCopies(*mirror, corner));
    const std::size_t count = copies[0].size();
    for (std::size_t c = 1; c < count; ++c) {
        OrvRect bounds(float(copies[0][c].x()), float(copies[0][c].y()), float(copies[0][c].x()),
                       float(copies[0][c].y()));
        for (const auto& corner : copies) {
            const QPointF p = corner[std::min(c, corner.size() - 1)];
            bounds.left = std::min(bounds.left, float(p.x()));
            bounds.top = std::min(bounds.top, float(p.y()));
            bounds.right = std::max(bounds.right, float(p.x()));
            bounds.bottom = std::max(bounds.bottom, float(p.y()));
        }
        out.append(bounds);
    }
    return out;
}

} // namespace

void OrvGLView::installStrokeCallbacks()
{
    const auto install = [this](StrokeCallbacks& callbacks, bool gated) {
        callbacks.onStrokeSize = [this](double size) { lastDabSize = float(size); };
        callbacks.onStrokeEnd = [this](float, float, const void*, double angle) { lastStrokeEndAngle = float(angle); };
        callbacks.onDabsRendered = [this, gated](const OrvRect& rect, const Brush* brush, bool fixedPressure,
                                                 bool listenerFlag, bool mainState, OrvCanvas* source,
                                                 OrvCanvas* canvas) {
            if (rect.isEmpty() || (gated && !copyStrokeRegionEnabled))
                return;
            copyStrokeRegion(&rect, brush, fixedPressure, listenerFlag, mainState, source, canvas);
        };
    };
    install(strokeCallbacks, true);
    install(directStrokeCallbacks, false);
}

void OrvGLView::copyStrokeRegion(const OrvRect* rect, const Brush* /*brush*/, bool /*fixedPressure*/, bool commit,
                                 bool toCopy, OrvCanvas* strokeOverride, OrvCanvas* viewOverride)
{
    if (!rect || !context || !context->params)
        return;
    StrokeRegionAreas& areas = strokeSessionState().regions;
    const auto layerCanvasOf = [](Layer* layer) -> OrvCanvas* {
        if (!layer)
            return nullptr;
        return layer->maskEditing && layer->maskCanvas ? layer->maskCanvas : layer->canvas;
    };
    OrvCanvas* source = strokeCanvas;
    OrvCanvas* target = viewCanvas;
    OrvCanvas* copyCanvas = strokeMaskCanvas;
    LayerOrGroupItem* active = activeItem();
    OrvCanvas* layerCanvas = active && active->isLayer() ? layerCanvasOf(active->layer) : nullptr;
    int copy = 0;
    if (context->params->wigglyDraft) {
        if (strokeOverride)
            source = strokeOverride;
        if (viewOverride)
            target = viewOverride;
        const int second = source == strokeCanvas2 ? 1 : (source == strokeCanvas3 ? 2 : 0);
        if (second != 0) {
            copy = second;
            copyCanvas = second == 1 ? strokeMaskCanvas2 : strokeMaskCanvas3;
            const QList<Layer*> layers = context->layerManager
                ? context->layerManager->getLayers(context->params->canvasKey)
                : QList<Layer*>();
            layerCanvas = layers.size() == 3 ? layerCanvasOf(layers[second]) : nullptr;
        }
    }
    // Restore rectangles collect what commit false and toCopy copy; refresh
    // rectangles what goes into the layer.
    const bool restoreSide = !commit || toCopy;
    OrvRect& accumulated = restoreSide ? areas.restore[copy] : areas.refresh[copy];
    QList<OrvRect>& mirrorSlots = restoreSide ? areas.restoreList : areas.refreshList;
    accumulated.unite(*rect);
    clampToCanvas(accumulated);

    const auto copyOver = [&](const OrvRect& area) {
        if (area.isEmpty())
            return;
        if (!commit) {
            copyRegion(target, source, area);
        } else if (!toCopy) {
            OrvIntRect gl;
            if (OrvCanvas::usable(target) && OrvCanvas::usable(layerCanvas) && glRect(*layerCanvas, area, gl)) {
                layerCanvas->blitFrom(*target, gl, gl, GL_NEAREST);
                layerCanvas->unionContentRect(area);
            }
        } else if (OrvCanvas::usable(copyCanvas)) {
            copyRegion(source, copyCanvas, area);
            copyCanvas->unionContentRect(area);
        }
    };

    const MirrorInfo* mirror = currentLine && currentLine->has_mirror() ? &currentLine->mirror() : nullptr;
    const QList<OrvRect> images = mirrorRects(mirror, *rect);
    if (images.size() == 1) {
        accumulated.unite(images[0]);
        clampToCanvas(accumulated);
        copyOver(accumulated);
        return;
    }
    copyOver(accumulated);
    for (int i = 0; i < images.size() && i < mirrorSlots.size(); ++i) {
        OrvRect& slot = mirrorSlots[i];
        slot.unite(images[i]);
        clampToCanvas(slot);
        copyOver(slot);
    }
}

void OrvGLView::flushStrokeRegions(OrvCanvas* source, OrvCanvas* target, int copy, bool refresh)
{
    StrokeRegionAreas& areas = strokeSessionState().regions;
    if (copy < 0 || copy > 2)
        return;
    copyRegion(source, target, areas.restore[copy]);
    areas.restore[copy] = OrvRect();
    if (refresh) {
        copyRegion(source, target, areas.refresh[copy]);
        areas.refresh[copy] = OrvRect();
    }
    // The mirror images belong to the first copy.
    if (copy != 0)
        return;
    for (OrvRect& slot : areas.restoreList) {
        copyRegion(source, target, slot);
        slot = OrvRect();
    }
    if (refresh) {
        for (OrvRect& slot : areas.refreshList) {
            copyRegion(source, target, slot);
            slot = OrvRect();
        }
    }
}
