// The open free transform as the layer composition shows it: which layers
// it holds, where it reaches, and each held layer drawn as the transform
// would leave it.
#include "OrvGLView.h"

#include "DeformController.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "SelectionLift.h"
#include "common/OrvLog.h"

#include <cmath>

namespace {

// The composition's GL state, put back after the transform has drawn.
class SavedGLState {
public:
    explicit SavedGLState(QOpenGLExtraFunctions& f) : m_f(f)
    {
        m_f.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_framebuffer);
        m_f.glGetIntegerv(GL_VIEWPORT, m_viewport);
        m_blend = m_f.glIsEnabled(GL_BLEND);
        m_f.glGetIntegerv(GL_BLEND_SRC_RGB, &m_src);
        m_f.glGetIntegerv(GL_BLEND_DST_RGB, &m_dst);
        m_f.glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_srcA);
        m_f.glGetIntegerv(GL_BLEND_DST_ALPHA, &m_dstA);
    }
    ~SavedGLState()
    {
        m_f.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_framebuffer));
        m_f.glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        if (m_blend)
            m_f.glEnable(GL_BLEND);
        else
            m_f.glDisable(GL_BLEND);
        m_f.glBlendFuncSeparate(GLenum(m_src), GLenum(m_dst), GLenum(m_srcA), GLenum(m_dstA));
    }
    SavedGLState(const SavedGLState&) = delete;
    SavedGLState& operator=(const SavedGLState&) = delete;

private:
    QOpenGLExtraFunctions& m_f;
    GLint m_framebuffer = 0;
    GLint m_viewport[4] = {};
    GLboolean m_blend = GL_FALSE;
    GLint m_src = GL_ONE, m_dst = GL_ZERO, m_srcA = GL_ONE, m_dstA = GL_ZERO;
};

bool ensureCanvas(std::shared_ptr<OrvCanvas>& canvas, CorePaintContext* owner, int w, int h)
{
    if (!canvas)
        canvas = std::make_shared<OrvCanvas>(owner);
    return canvas->resize(w, h, RGBA8) && canvas->texture;
}

} // namespace

void OrvGLView::drawTransformControls()
{
    if (mEditState == 5 && mDeformController)
        mDeformController->drawControls();
}

void OrvGLView::syncTransformLink()
{
    PaintParams* p = context ? context->params : nullptr;
    if (!p)
        return;
    transformPreviews.clear();
    transformMaskPreviews.clear();
    const bool open = mDeformController && mEditState == 5 && !mDeformItems.isEmpty();
    if (mDeformController && !mDeformController->host.snappingEnable)
        mDeformController->setHostLinks(transformHostLinks());
    holdTransformPhase();
    p->viewState = open ? 5 : 0;
    p->singleItemDeform = open && mDeformItems.size() == 1;
    p->transformBoundsDirty = open;
    p->previousTransformBounds = OrvRect();
    p->transformedItems = open ? mDeformItems.keys() : QList<QString>();
    if (!open) {
        p->transformBounds = nullptr;
        p->transformStandIn = nullptr;
        p->transformMaskStandIn = nullptr;
        return;
    }
    p->transformBounds = [this] {
        OrvRect r = mDeformController ? mDeformController->boundingRect(true) : OrvRect();
        return OrvRect(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
    };
    p->transformStandIn = [this](LayerOrGroupItem* item, OrvCanvas* pixels) { return transformPreviewOf(item, pixels); };
    p->transformMaskStandIn = [this](LayerOrGroupItem* item, OrvCanvas* mask) {
        return transformMaskPreviewOf(item, mask);
    };
}

OrvCanvas* OrvGLView::transformPreviewOf(LayerOrGroupItem* item, OrvCanvas* pixels)
{
    // Only a layer's own pixels move in the preview; masks and filter
    // output are shown as they are.
    if (!mDeformController || !item || !item->isLayer() || !item->layer || !pixels || !pixels->texture
        || pixels != item->layer->getCanvas(false))
        return nullptr;
    const bool picture = mDeformContentType == 0 || mDeformContentType == 1;
    if (picture && item != mDeformActiveItem)
        return nullptr;
    QOpenGLExtraFunctions& f = *QOpenGLContext::currentContext()->extraFunctions();
    SavedGLState saved(f);
    TransformPreview& preview = transformPreviews[item->getId()];
    if (!ensureCanvas(preview.shown, context, canvasWidth, canvasHeight))
        return nullptr;
    GLTexture* source = pixels->texture;
    preview.shown->clear();
    if (placingIntoSelection())
        return placementInSelectionPreview(preview, pixels) ? preview.shown.get() : nullptr;
    if (mDeformContentType == 3) {
        RenderAssist* assist = getRenderAssist(context->params->canvasKey);
        OrvCanvas* mask = assist->selectionCanvas;
        // The selection is cleared when the commit ends, so the lifted
        // content is taken once, when the layer is first shown.
        if (!preview.lifted) {
            OrvRect rect(std::floor(float(mDeformController->params.left())),
                         std::floor(float(mDeformController->params.top())),
                         std::ceil(float(mDeformController->params.right())),
                         std::ceil(float(mDeformController->params.bottom())));
            const bool cut = !mDeformCopy;
            if (!mask || !rect.intersect(0, 0, float(canvasWidth), float(canvasHeight))
                || !ensureCanvas(preview.lifted, context, canvasWidth, canvasHeight)
                || (cut && !ensureCanvas(preview.rest, context, canvasWidth, canvasHeight))) {
                preview.lifted.reset();
                return nullptr;
            }
            if (cut) {
                preview.rest->clear();
                preview.rest->copyRectFrom(*pixels, 0, 0, canvasWidth, canvasHeight);
            }
            if (!orv::selection::liftSelected(*pixels, *mask, rect, *preview.lifted, cut ? preview.rest.get() : nullptr)) {
                OrvLog("OrvGLView::transformPreviewOf", __LINE__, QStringLiteral("lifting the selection failed"));
                preview.lifted.reset();
                return nullptr;
            }
        }
        OrvCanvas& under = preview.rest ? *preview.rest : *pixels;
        preview.shown->copyRectFrom(under, 0, 0, canvasWidth, canvasHeight);
        source = preview.lifted->texture;
    } else if (picture) {
        preview.shown->copyRectFrom(*pixels, 0, 0, canvasWidth, canvasHeight);
        source = mDeformSource;
    }
    if (!source)
        return nullptr;
    DeformDrawParams d;
    d.width = canvasWidth;
    d.height = canvasHeight;
    d.target = preview.shown->texture;
    d.source = source;
    d.clearTarget = false;
    d.blend = true;
    d.opacity = 1.0f;
    d.unbindFbo = true;
    mDeformController->draw(d);
    preview.shown->setContentRect(OrvRect(0, 0, float(canvasWidth), float(canvasHeight)), false);
    return preview.shown.get();
}

bool OrvGLView::placementInSelectionPreview(TransformPreview& preview, OrvCanvas* pixels)
{
    RenderAssist* assist = getRenderAssist(context->params->canvasKey);
    OrvCanvas* mask = assist->selectionCanvas;
    OrvRect selection(std::floor(assist->selectionBounds.left), std::floor(assist->selectionBounds.top),
                      std::ceil(assist->selectionBounds.right), std::ceil(assist->selectionBounds.bottom));
    if (!mask || !selection.intersect(0, 0, float(canvasWidth), float(canvasHeight))
        || !ensureCanvas(preview.lifted, context, canvasWidth, canvasHeight))
        return false;
    // The layer without its selected content is taken once; the picture is
    // drawn and cut to the selection every frame, as the commit lands it.
    if (!preview.rest) {
        if (!ensureCanvas(preview.rest, context, canvasWidth, canvasHeight))
            return false;
        preview.rest->clear();
        preview.rest->copyRectFrom(*pixels, 0, 0, canvasWidth, canvasHeight);
        if (!orv::selection::liftSelected(*pixels, *mask, selection, *preview.lifted, preview.rest.get())) {
            preview.rest.reset();
            return false;
        }
    }
    preview.shown->copyRectFrom(*preview.rest, 0, 0, canvasWidth, canvasHeight);
    DeformDrawParams d;
    d.width = canvasWidth;
    d.height = canvasHeight;
    d.target = preview.lifted->texture;
    d.source = mDeformSource;
    d.clearTarget = true;
    d.blend = true;
    d.opacity = 1.0f;
    d.unbindFbo = true;
    mDeformController->draw(d);
    if (!orv::selection::placeInside(*preview.lifted, *mask, selection, *preview.shown)) {
        OrvLog("OrvGLView::transformPreviewOf", __LINE__, QStringLiteral("placing into the selection failed"));
        return false;
    }
    preview.shown->setContentRect(OrvRect(0, 0, float(canvasWidth), float(canvasHeight)), false);
    return true;
}

OrvCanvas* OrvGLView::transformMaskPreviewOf(LayerOrGroupItem* item, OrvCanvas* mask)
{
    // A layer-content transform moves masks with the content, as its commit
    // does; a placed picture or lifted selected content leaves them.
    if (!mDeformController || mDeformContentType != 2 || !item || !mask || !mask->texture)
        return nullptr;
    const bool own = item->isLayer() && item->layer ? mask == item->layer->getCanvas(true)
                                                    : item->isGroup() && mask == item->getGroupMaskCanvas();
    if (!own)
        return nullptr;
    QOpenGLExtraFunctions& f = *QOpenGLContext::currentContext()->extraFunctions();
    SavedGLState saved(f);
    std::shared_ptr<OrvCanvas>& shown = transformMaskPreviews[item->getId()];
    if (!shown)
        shown = std::make_shared<OrvCanvas>(context);
    if (!shown->resize(canvasWidth, canvasHeight, mask->format()) || !shown->texture
        || !ensureCanvas(deformScratch, context, canvasWidth, canvasHeight))
        return nullptr;
    // Drawn and copied back as the commit draws the mask plane, so that the
    // preview shows the mask the commit will leave.
    DeformDrawParams d;
    d.width = canvasWidth;
    d.height = canvasHeight;
    d.target = deformScratch->texture;
    d.source = mask->texture;
    d.clearTarget = true;
    d.blend = true;
    d.opacity = 1.0f;
    d.unbindFbo = true;
    mDeformController->draw(d);
    shown->clear();
    shown->copyRectFrom(*deformScratch, 0, 0, canvasWidth, canvasHeight);
    shown->setContentRect(OrvRect(0, 0, float(canvasWidth), float(canvasHeight)), false);
    return shown.get();
}
