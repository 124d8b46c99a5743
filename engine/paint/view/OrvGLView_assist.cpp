// Canvas-size targets of the view and the per-key render assists.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "OrvEngine.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "common/OrvConstants.h"

#include <algorithm>

namespace {

// Creates the canvas when missing, then sizes it; its storage is made when
// the canvas is first used. False when the size cannot be had.
bool ensureWorkCanvas(OrvCanvas*& canvas, PaintContext* context, int width, int height, int format)
{
    if (!canvas)
        canvas = new OrvCanvas(context);
    return canvas->resizeLater(width, height, format);
}

bool ensureLayer(Layer*& layer, PaintContext* context, int width, int height, int format)
{
    if (!layer)
        layer = Layer::create(context, false);
    return layer->resize(width, height, format);
}
} // namespace

bool OrvGLView::sizeWorkCanvas(OrvCanvas*& canvas, int width, int height, int format)
{
    return ensureWorkCanvas(canvas, context, width, height, format);
}

bool OrvGLView::sizeWorkLayer(Layer*& layer, int width, int height, int format)
{
    if (!layer)
        layer = Layer::create(context, false);
    return sizeWorkCanvas(layer->canvas, width, height, format);
}

bool OrvGLView::setCanvasTargetsSize(int width, int height)
{
    PaintParams* params = context ? context->params : nullptr;
    if (!params || width <= 0 || height <= 0)
        return false;
    canvasWidth = width;
    canvasHeight = height;
    params->canvasWidth = width;
    params->canvasHeight = height;
    bool ok = ensureWorkCanvas(params->workFramebuffer1, context, width, height, RGBA8);
    ok = ensureWorkCanvas(params->workFramebuffer2, context, width, height, RGBA8) && ok;
    ok = sizeWorkCanvas(params->workFramebuffer3, width, height, RGBA16F) && ok;
    ok = ensureLayer(params->mainLayer, context, width, height, RGBA8) && ok;
    if (context->layerManager)
        context->layerManager->resetSize(width, height);
    // The layer budget of the opened canvas, from its clamped sides.
    maxLayerCount = OrvEngine::calcMaxLayerCount(std::clamp(width, minCanvasSize, maxCanvasSize),
                                                 std::clamp(height, minCanvasSize, maxCanvasSize));
    qCInfo(lcOrvView) << "max_layer_count" << maxLayerCount.load();
    if (!ok)
        qCWarning(lcOrvView) << "setCanvasTargetsSize allocation failed" << width << height;
    return ok;
}

void OrvGLView::addRenderAssist(int canvasKey, const QString& name, int)
{
    PaintParams* params = context ? context->params : nullptr;
    if (!params || canvasWidth <= 0 || canvasHeight <= 0)
        return;
    const int w = canvasWidth;
    const int h = canvasHeight;
    const bool wiggly = params->wigglyDraft;
    const bool oldDraft = params->createVer >= 1 && params->createVer <= 31;
    const int format = oldDraft || wiggly ? RGBA8 : RGBA16F;
    RenderAssist* assist = getRenderAssist(canvasKey);

    // The two full-size work layers.
    sizeWorkLayer(assist->filterLayer, w, h, RGBA8);
    sizeWorkLayer(assist->filterWorkLayer, w, h, RGBA8);

    sizeWorkCanvas(assist->strokeTexture0, w, h, format);
    sizeWorkCanvas(assist->layerSnapshot0, w, h, format);
    if (wiggly) {
        sizeWorkCanvas(assist->strokeTexture1, w, h, format);
        sizeWorkCanvas(assist->layerSnapshot1, w, h, format);
        sizeWorkCanvas(assist->strokeTexture2, w, h, format);
        sizeWorkCanvas(assist->layerSnapshot2, w, h, format);
    }

    // Drafts made after version 48 keep the liquefy displacement in half
    // floats, in a grid layer and two copies of their own, reduced on large
    // canvases.
    if (params->createVer > 48 && buildLiquefyGrids(assist, w, h, liquefyGridDivisor(w, h))) {
        liquidVer = 5;
    } else {
        // Full-size liquefy layers: the work layers double as its two backups.
        delete assist->liquefyGridLayer1;
        delete assist->liquefyGridLayer2;
        assist->liquefyGridLayer1 = nullptr;
        assist->liquefyGridLayer2 = nullptr;
        sizeWorkLayer(assist->liquefyLayer, w, h, RGBA8);
        if (OrvCanvas* grid = assist->liquefyLayer->getCanvas(false))
            grid->setGrid(1.0f, 1.0f, 0.0f);
        assist->liquefyBackup1 = assist->filterLayer;
        assist->liquefyBackup2 = assist->filterWorkLayer;
        liquidVer = glCapabilities().maxVertexTextureUnits >= 1 ? 1 : 3;
    }
    qCInfo(lcOrvView) << "addRenderAssist"
                      << "liquidVer=" << liquidVer;

    if (!assist->selectionLayer) {
        assist->selectionLayer = Layer::create(context, false);
        assist->selectionLayer->setId(OrvConst::SelectionLayerId);
    }
    ensureLayer(assist->selectionLayer, context, w, h, RGBA8);
    // Most drafts never select: the selection's storage waits for its
    // first use.
    if (OrvCanvas* selection = assist->selectionLayer->getCanvas(false))
        selection->fillColorWhenMade(0xff000000u);
    assist->selectionBounds = OrvRect();
    assist->selectionCanvas = assist->selectionLayer->getCanvas(false);

    Layer* content = nullptr;
    if (canvasKey == params->canvasKey) {
        strokeCanvas = assist->strokeTexture0;
        strokeMaskCanvas = assist->layerSnapshot0;
        strokeCanvas2 = wiggly ? assist->strokeTexture1 : nullptr;
        strokeMaskCanvas2 = wiggly ? assist->layerSnapshot1 : nullptr;
        strokeCanvas3 = wiggly ? assist->strokeTexture2 : nullptr;
        strokeMaskCanvas3 = wiggly ? assist->layerSnapshot2 : nullptr;
        liquefyMeshLayer = assist->liquefyLayer;
        liquefyWorkLayerA = assist->liquefyBackup1;
        liquefyWorkLayerB = assist->liquefyBackup2;
        workLayerA = assist->filterLayer;
        workLayerB = assist->filterWorkLayer;
        selectionLayer = assist->selectionLayer;
        content = params->mainLayer;
        sizeWorkCanvas(viewCanvas, w, h, format);
        if (wiggly) {
            for (OrvCanvas** extra : {&viewCanvas2, &viewCanvas3, &viewCanvas4, &viewCanvas5})
                sizeWorkCanvas(*extra, w, h, format);
        }
    } else {
        ensureLayer(assist->ownContentLayer, context, w, h, RGBA8);
        content = assist->ownContentLayer;
    }
    assist->mainLayer = content;
    if (content) {
        content->setId(QStringLiteral("10000%1").arg(canvasKey));
        content->info.set_name(name.toStdString());
    }
    if (context->actionManager)
        context->actionManager->ensureCanvasKey(canvasKey);
}

void OrvGLView::prepareRenderAssist(int id, const QList<OrvRect>& copies, OrvRect* out)
{
    if (copies.isEmpty())
        return;
    RenderAssist* assist = getRenderAssist(id);
    if (copies.size() == 1)
        assist->updateRect.unite(copies.first());
    else if (copies.size() == assist->copyRects.size())
        assist->copyRects = copies;
    if (!out)
        return;
    for (const OrvRect& copy : copies)
        out->unite(copy);
}
