// The composition pass: regions per canvas key, the clear, the tree, the
// paper and onion after-effects, pool trimming and the composed bounds.
#include "LayerCompositorCompose.h"

#include "LayerCompositorDeform.h"

#include "CanvasDrawing.h"
#include "ColorWord.h"
#include "CompositionShaders.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "Shader.h"

#include <QOpenGLContext>

#include <algorithm>

using namespace canvas_drawing;

namespace {
constexpr float kPaperTextureSize = 2048.0f;

bool opaque(uint32_t argb) { return (argb >> 24) == 0xFFu; }

// The region in GL coordinates of a canvas of height h, clipped to w x h.
void glRegion(const OrvRect& r, int w, int h, int& x, int& y, int& rw, int& rh)
{
    const int left = std::max(0, int(r.left)), top = std::max(0, int(r.top));
    const int right = std::min(w, int(r.right)), bottom = std::min(h, int(r.bottom));
    x = left;
    y = h - bottom;
    rw = right - left;
    rh = bottom - top;
}

void copyRegion(OrvCanvas& into, OrvCanvas& from, const OrvRect& region)
{
    int x, y, w, h;
    glRegion(region, from.width(), from.height(), x, y, w, h);
    if (w > 0 && h > 0)
        into.copyRectFrom(from, x, y, w, h);
}
} // namespace

void fillComposeRegion(OrvCanvas& target, uint32_t argb, const QMatrix4x4& matrix, const float* vertices)
{
    if (!target.texture || !target.texture->bindFbo())
        return;
    glf().glDisable(GL_BLEND);
    ColorShader* shader = ShaderManager::getInstance()->getColorShader();
    if (!shader->bind())
        return;
    float rgba[4];
    argbToPremultipliedRgba(argb, 1.0f, rgba);
    shader->setVColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    drawSix(*shader, matrix, vertices);
}

void LayerCompositor::composeKeys(QMap<int, LayerOrGroupItem*>& activeItems,
                                  const QMap<int, QList<LayerOrGroupItem*>>& lists,
                                  std::array<float, 4>& contentBounds)
{
    PaintParams* p = m_manager.context ? m_manager.context->params : nullptr;
    if (!p || (!p->mainLayer && !p->targetLayer))
        return;
    const int w = p->canvasWidth, h = p->canvasHeight;
    Layer* passTarget = p->targetLayer ? p->targetLayer : p->mainLayer;
    const bool explicitTarget = p->targetLayer != nullptr;
    const bool mergeAllMany = p->mergeAll && p->mergeAllCount > 1;
    const bool paper = p->hasPaper() && p->bgVisible && opaque(p->bgColor) && !p->mergeItems && !p->renderingFrame
        && !mergeAllMany;
    const uint32_t clearColor = p->bgVisible && !p->renderingFrame && !p->mergeItems ? p->bgColor : 0u;

    ComposePass pass;
    pass.params = p;
    pass.frame = p->frameData;
    pass.clipGroups = p->mergeClipGroups;
    pass.canvasWidth = w;
    pass.canvasHeight = h;
    pass.explicitTarget = explicitTarget;
    pass.nearest = p->frameBitmapMode && p->pixelCanvas;
    pass.sameSizeTarget = p->sameSizeTarget;
    pass.lightTable = p->lightTableOn && (!explicitTarget || p->replayMode) && !p->mergeItems;
    pass.lightTableOpacity = p->lightTableOpacity;
    pass.mergeMode = p->mergeItems;
    pass.createVer = p->createVer;
    pass.pixelCanvas = p->pixelCanvas;
    pass.backdrop = p->workFramebuffer2;
    layer_deform::followTransformBounds(*p);

    QList<OrvRect> composed;
    const OrvRect canvasRect(0, 0, float(w), float(h));
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        RenderAssist* assist = p->assists.value(it.key());
        if (!assist)
            continue;
        pass.key = it.key();
        pass.assist = assist;
        pass.items = &it.value();
        const int count = explicitTarget ? 1 : 1 + std::clamp(assist->copyRectCount, 0, RenderAssist::kCopyRectCount);
        for (int i = 0; i < count; ++i) {
            OrvRect full = canvasRect;
            OrvRect& region = explicitTarget ? full : (i == 0 ? assist->updateRect : assist->copyRects[i - 1]);
            if (region.isEmpty() || !region.intersect(canvasRect))
                continue;
            pass.region = region;
            pass.hitRegion = region;
            pass.activeItem = activeItems[it.key()];
            pass.activeLayer = pass.activeItem && pass.activeItem->isValid() && pass.activeItem->isLayer()
                ? pass.activeItem->layer
                : nullptr;
            Layer* keyTarget = assist->composeTarget && assist->composeTarget != p->mainLayer ? assist->composeTarget
                                                                                              : passTarget;
            if (!keyTarget || !keyTarget->canvas || !keyTarget->canvas->hasTexture())
                continue;
            pass.target = keyTarget;
            OrvCanvas* targetCanvas = keyTarget->canvas;
            const float tw = float(targetCanvas->width()), th = float(targetCanvas->height());
            OrvRect quad = region;
            if (!explicitTarget) {
                quad.set(region.left - 1, region.top - 1, region.right + 1, region.bottom + 1);
                quad.intersect(canvasRect);
            }
            pass.quadRect = quad;
            if (explicitTarget)
                ViewTransform::rectToVertices(0, 0, tw, th, pass.targetVertices);
            else
                ViewTransform::rectToVertices(quad.left, quad.top, quad.right, quad.bottom, pass.targetVertices);
            ViewTransform::rectToVertices(quad.left, quad.top, quad.right, quad.bottom, pass.canvasVertices);
            ViewTransform::rectToTexcoords(quad, float(w), float(h), pass.texcoords);
            pass.targetGeometry = {ViewTransform::pixelOrtho(tw, th), pass.targetVertices, tw, th};
            pass.canvasGeometry = {ViewTransform::pixelOrtho(float(w), float(h)), pass.canvasVertices, float(w),
                                   float(h)};

            if (!composesInTile(pass) || !composeInTile(pass, clearColor)) {
                fillComposeRegion(*targetCanvas, clearColor, pass.targetGeometry.matrix, pass.targetVertices);
                composeRegion(pass);
            }
            if (paper && !p->onionTintOn)
                applyPaper(targetCanvas, quad, pass.targetGeometry.matrix, pass.targetVertices);
            p->clearTargets();
            if (it.key() == p->canvasKey && assist->mode == RenderAssist::ModeLayerSelection && !p->mergeItems
                && !mergeAllMany && (!p->replayMode || p->bucketReference))
                drawSelectionOverlay(targetCanvas, pass);
            composed.append(region);
            if (!explicitTarget)
                region = OrvRect();
        }
        if (!explicitTarget)
            assist->copyRectCount = 0;
        if (!p->mergeItems && !p->frameBitmapMode && !p->animationPlaying) {
            const int depth = std::max(m_manager.getCompositionDepth(it.key(), true), 1);
            p->trimTempLayers(2 * depth);
            p->trimTempFramebuffers(2 * depth);
        }
    }

    OrvRect bounds;
    for (const OrvRect& r : std::as_const(composed))
        bounds.unite(r);
    contentBounds = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    glf().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!explicitTarget && presentComposite && p->mainLayer && p->mainLayer->canvas)
        presentComposite(*p->mainLayer->canvas);
}

void LayerCompositor::composeRegion(const ComposePass& pass)
{
    PaintParams* p = pass.params;
    // The top level clips in the first work target; a view that has none
    // yet borrows one from the pool for the region.
    OrvCanvas* clip = p->workFramebuffer1;
    const bool borrowed = !clip;
    if (borrowed)
        clip = p->acquireTempFramebuffer();
    if (pass.nearest)
        setNearestFiltering(*pass.items, clip, pass.backdrop, true);
    ComposeLevel top;
    top.index = -1;
    top.target = pass.target;
    top.clip = clip;
    DeferredTargetDraws deferred;
    if (defersTargetDraws(pass)) {
        top.deferred = &deferred;
        if (pass.targetFill)
            deferred.draws.push_back(pass.targetFill);
    } else if (pass.targetFill) {
        pass.targetFill();
    }
    QList<LayerOrGroupItem*> stack;
    composeGroup(0, false, stack, top, pass);
    flushDeferred(deferred, *p, pass.keepStill);
    if (pass.nearest)
        setNearestFiltering(*pass.items, clip, pass.backdrop, false);
    if (borrowed)
        p->releaseTempFramebuffer();
}

void LayerCompositor::applyPaper(OrvCanvas* canvas, const OrvRect& region, const QMatrix4x4& matrix,
                                 const float* vertices)
{
    PaintParams* p = m_manager.context ? m_manager.context->params : nullptr;
    OrvCanvas* copy = p ? p->workFramebuffer1 : nullptr;
    if (!canvas || !canvas->texture || !copy || !copy->hasTexture())
        return;
    // A paper whose image cannot be read is left out rather than drawn
    // from an empty texture.
    const uint32_t paperTexture = p->paperTexture1();
    if (paperTexture == 0xffffffffu)
        return;
    const uint32_t depositionTexture = p->paperTexture2();
    if (!Shader::framebufferFetchAvailable())
        copyRegion(*copy, *canvas, region);
    PaperShader* shader = ShaderManager::getInstance()->getPaperShader();
    if (!canvas->texture->bindFbo() || !shader->bind())
        return;
    QOpenGLExtraFunctions& f = glf();
    f.glDisable(GL_BLEND);
    const GLenum filter = canvas->texture->filter();
    const GLuint deposition = depositionTexture == 0xffffffffu ? 0 : depositionTexture;
    shader->setPaperTexture(paperTexture);
    shader->setDepositionTexture(deposition);
    shader->setPictureTexture(copy->texture->name());
    for (GLuint texture : {GLuint(paperTexture), deposition, copy->texture->name()}) {
        if (!texture)
            continue;
        f.glBindTexture(GL_TEXTURE_2D, texture);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    }
    float bg[4];
    argbToPremultipliedRgba(p->bgColor, 1.0f, bg);
    shader->setPaperBg(bg[0], bg[1], bg[2]);
    shader->setPaperCol(1.0f, 1.0f, 1.0f);
    shader->setPaperAlphaPercent(p->paperAlpha);
    shader->setLightPercent(p->paperLight);
    shader->setShadowPercent(p->paperShadow);
    shader->setDepositionPercent(p->paperDeposition);
    shader->setPaperScale(p->paperScale);
    shader->setDepositionEnable(p->paperDepositionOn);
    shader->setPortSize(float(canvas->width()), float(canvas->height()));
    shader->setInkType(p->paperKind == 1 || p->paperType == 4 || p->paperType == 6);
    shader->setOilType(p->paperKind == 2 || p->paperType == 5);
    shader->setTexSiz(kPaperTextureSize, kPaperTextureSize);
    float texcoords[12];
    ViewTransform::rectToTexcoords(region, float(canvas->width()), float(canvas->height()), texcoords);
    shader->setInTexcoord(texcoords, 12);
    drawSix(*shader, matrix, vertices);
    f.glEnable(GL_BLEND);
    canvas->setModified(true);
}

void LayerCompositor::tintOnion(OrvCanvas* canvas, const OrvRect& region, const QMatrix4x4& matrix,
                                const float* vertices, uint32_t color)
{
    PaintParams* p = m_manager.context ? m_manager.context->params : nullptr;
    OrvCanvas* copy = p ? p->workFramebuffer1 : nullptr;
    if (!canvas || !canvas->texture || !copy || !copy->hasTexture())
        return;
    copyRegion(*copy, *canvas, region);
    OnionColorShader* shader = ShaderManager::getInstance()->getOnionColorShader();
    if (!canvas->texture->bindFbo() || !shader->bind())
        return;
    glf().glDisable(GL_BLEND);
    float rgba[4];
    argbToPremultipliedRgba(color, 1.0f, rgba);
    shader->setUTexture(copy->texture->name());
    shader->setColor(rgba[0], rgba[1], rgba[2]);
    shader->setPortSize(float(p->canvasWidth), float(p->canvasHeight));
    shader->setType(0);
    float texcoords[12];
    ViewTransform::rectToTexcoords(region, float(canvas->width()), float(canvas->height()), texcoords);
    shader->setInTexcoord(texcoords, 12);
    drawSix(*shader, matrix, vertices);
    canvas->setModified(true);
}
