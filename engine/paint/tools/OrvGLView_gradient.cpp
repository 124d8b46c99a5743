// The view's side of the gradient fill tool: the module and its callbacks,
// the bucket region that bounds the gradient, committing it into the active
// layer as one undoable step, its input, its preview and replay.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AnimController.h"
#include "BlitShader.h"
#include "DrawModel.pb.h"
#include "FloodFill.h"
#include "GLTexture.h"
#include "GradientModule.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvLog.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ShaderManager.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

const char* const kGradientWhere = "engine/paint/tools/OrvGLView_gradient";

bool maskBeingEdited(LayerOrGroupItem* item)
{
    if (item->isLayer())
        return item->layer && item->layer->maskEditing && item->layer->maskCanvas;
    return item->isGroup() && item->group && item->group->isMaskEditing();
}

} // namespace

void OrvGLView::initGradientModule()
{
    if (gradientModule || !context)
        return;
    gradientModule = std::make_shared<GradientModule>(context);
    gradientPotAction = std::make_shared<PaintPotAction>();
    if (context->params)
        context->params->gradientModule = gradientModule.get();
    GradientModule& g = *gradientModule;
    g.potFillRequest = [this](float x, float y, int32_t color, PaintPotAction* stored, std::function<void()> done) {
        GradientModule& module = *gradientModule;
        const int key = context->params->canvasKey;
        LayerOrGroupItem* item = context->layerManager ? context->layerManager->getActiveItem(key) : nullptr;
        if (!item) {
            module.submitFill(true, true);
            syncGradientAssistMode();
            return;
        }
        PaintPotAction& pot = *gradientPotAction;
        module.fillPotAction(stored, color, x, y, item->isMaskActive(), &pot);
        module.antiAlias = pot.antialias();
        PaintPotFill f;
        f.canvasKey = key;
        f.item = item;
        f.inLayerMask = pot.inlayermask();
        f.ver = pot.ver();
        f.sampleForAll = pot.sampleforall();
        f.referLayerId = QString::fromStdString(pot.referlayerid());
        f.expandPixelCount = pot.expandpixelcount();
        f.tolerance = pot.tolerance();
        f.antiAlias = pot.antialias();
        f.newColor = color;
        f.isReplay = stored != nullptr;
        if (stored && stored->ver() > 7) {
            // The recorded region, the seed relative to it.
            f.minX = stored->minx();
            f.minY = stored->miny();
            f.maxX = stored->maxx();
            f.maxY = stored->maxy();
            f.x = int(stored->x());
            f.y = int(stored->y());
        } else {
            f.maxX = canvasWidth;
            f.maxY = canvasHeight;
            f.x = std::clamp(int(x), 0, std::max(0, canvasWidth - 1));
            f.y = std::clamp(int(y), 0, std::max(0, canvasHeight - 1));
        }
        OrvCanvas* mask = module.potMaskCanvas();
        const OrvRect rect = mask ? gradientRegion(f, *mask) : OrvRect();
        if (rect.isEmpty()) {
            module.submitFill(true, true);
            syncGradientAssistMode();
            return;
        }
        if (!stored) {
            pot.set_x(float(f.x) - rect.left);
            pot.set_y(float(f.y) - rect.top);
            pot.set_minx(int(rect.left));
            pot.set_miny(int(rect.top));
            pot.set_maxx(int(rect.right));
            pot.set_maxy(int(rect.bottom));
        }
        module.potRect = rect;
        done();
    };
    const auto commit = [this](GradientModule::GradientFillParams* params, OrvRect* area) {
        const int key = context->params->canvasKey;
        LayerOrGroupItem* item = context->layerManager ? context->layerManager->getItemById(key, params->layerId, false)
                                                       : nullptr;
        if (!item)
            return;
        const bool inMask = item->isMaskActive();
        OrvCanvas* target = paintPotTarget(item, inMask);
        OrvCanvas* preview = gradientModule->previewCanvas();
        if (!target || !target->hasTexture() || !preview)
            return;
        // The preview may lag the stops (a stop tapped onto the line is not
        // rendered until its colour is set): the pixels must be the record's.
        gradientModule->fill(nullptr);
        if (area->isEmpty())
            return;
        // Whole pixels inside the canvas.
        OrvRect rect(std::floor(area->left), std::floor(area->top), std::ceil(area->right), std::ceil(area->bottom));
        if (!rect.intersect(0, 0, float(canvasWidth), float(canvasHeight)))
            return;
        const int left = int(rect.left), top = int(rect.top);
        const int w = int(rect.right) - left, h = int(rect.bottom) - top;
        const int glY = canvasHeight - top - h;
        std::vector<uint32_t> fill;
        PotComposite comp;
        try {
            fill.resize(size_t(w) * size_t(h));
            comp.r8 = target->isR8();
            comp.before.resize(size_t(w) * size_t(h) * (comp.r8 ? 1 : 4));
        } catch (const std::bad_alloc&) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "填充范围过大, 填充失败!")));
            return;
        }
        if (!preview->getTextureData(fill.data(), int64_t(fill.size()) * 4, left, glY, w, h)
            || !target->getTextureData(comp.before.data(), int64_t(comp.before.size()), left, glY, w, h)) {
            OrvLog(kGradientWhere, __LINE__, QStringLiteral("gradient pixels not readable; nothing committed"));
            return;
        }
        std::vector<GradientFill::CtrlPtInfo> points;
        for (const GradientModule::CtrlPt& p : params->ctrlPts) {
            GradientFill::CtrlPtInfo info;
            info.set_isendpt(p.isEndPt);
            info.set_posx(p.pos.x);
            info.set_posy(p.pos.y);
            info.set_percent(p.percent);
            info.set_color(int32_t(p.color));
            points.push_back(info);
        }
        if (gradientFilesFill) {
            ActionRecorders* rec = recorders();
            ActionManager* manager = context->actionManager;
            if (!rec || !manager)
                return;
            const int frameId = legacyFrames ? legacyFrames->selFrameId() : 0;
            ActionFragment* fragment = rec->addGradientFill(key, PaintEngine::getInstance()->uid, frameId,
                                                            params->layerId, rect, params->fillType, params->maskType,
                                                            params->alpha, points, gradientPotAction.get(), inMask);
            if (!fragment)
                return;
            fragment->preBoundRect = target->contentRect;
            if (!rec->savePreEditData(fragment, *target, &rect)) {
                // No undo step may lack its pixels: the step is withdrawn.
                OrvLog(kGradientWhere, __LINE__, QStringLiteral("pre-edit pixels not saved; gradient not committed"));
                refuseUnrecordedEdit(key, fragment);
                return;
            }
        }
        // The preview rows are GL rows like the target's: the same order.
        std::vector<uint8_t>& pixels = comp.before;
        for (size_t i = 0; i < fill.size(); ++i) {
            const uint32_t f = fill[i];
            if (f == 0)
                continue;
            if (comp.r8) {
                const uint32_t a = f >> 24, d = pixels[i];
                pixels[i] = uint8_t(std::min(255u, a + (d * (255u - a) + 127u) / 255u));
            } else {
                uint32_t under;
                std::memcpy(&under, &pixels[i * 4], 4);
                under = composePotPixel(under, f, false);
                std::memcpy(&pixels[i * 4], &under, 4);
            }
        }
        target->setTextureData(pixels.data(), int64_t(pixels.size()), left, glY, w, h);
        target->unionContentRect(rect);
        markModified();
        notifyUpdateLayer(item, true, 0);
        renderCanvas(&rect, key);
    };
    g.submitCallback = [this, commit](GradientModule::GradientFillParams* params, OrvRect* area) {
        if (!params || !area || area->isEmpty())
            return;
        const int key = context->params->canvasKey;
        // On a timeline the fill is one step with the frame it went into.
        const int frame = animController ? animController->activeFrameIndex : -1;
        animRunFillInFrame(gradientFilesFill, key, PaintEngine::getInstance()->uid, ComposeActionType::PotFillAction,
                           frame, [&] { commit(params, area); });
    };
    g.frameIndexProvider = [this]() -> int32_t {
        // Animation drafts name their frames elsewhere; the legacy frames
        // are what this view knows.
        return legacyFrames ? int32_t(legacyFrames->selFrameId()) : -1;
    };
    g.links.postToHost = [this](std::function<void(OrvPaintCallback&)> call) {
        postEvent([this, call] {
            if (auto* host = static_cast<OrvPaintCallback*>(context ? context->callback : nullptr))
                call(*host);
        });
    };
    g.links.repaint = [this](const OrvRect* rect) {
        const int key = context && context->params ? context->params->canvasKey : 0;
        if (LayerOrGroupItem* item = context && context->layerManager ? context->layerManager->getActiveItem(key)
                                                                      : nullptr)
            notifyUpdateLayer(item, false, 0);
        if (rect)
            renderCanvas(rect, key);
        else
            renderCanvas();
    };
    g.links.referenceLayerId = [this] {
        return paintPotSettings.draftReferenceLayer ? paintPotSettings.draftReferenceLayer() : QString();
    };
}

GradientModule& OrvGLView::gradientState()
{
    if (!gradientModule)
        initGradientModule();
    return *gradientModule;
}

void OrvGLView::releaseGradientModule()
{
    if (context && context->params)
        context->params->gradientModule = nullptr;
    gradientModule.reset();
}

void OrvGLView::syncGradientAssistMode()
{
    if (!context || !context->params || !gradientModule)
        return;
    RenderAssist* assist = getRenderAssist(context->params->canvasKey);
    if (gradientModule->isOpen()) {
        if (assist->mode == RenderAssist::ModeNormal)
            assist->mode = RenderAssist::ModeGradientEditing;
    } else if (assist->mode == RenderAssist::ModeGradientEditing) {
        assist->mode = RenderAssist::ModeNormal;
    }
}

bool OrvGLView::cancelGradientEdit()
{
    if (!gradientModule || !gradientModule->cancelEdit())
        return false;
    gradientModule->fill(nullptr);
    syncGradientAssistMode();
    return true;
}

void OrvGLView::submitOpenGradient()
{
    if (!gradientModule || !gradientModule->isOpen())
        return;
    gradientModule->submitFill(false, true);
    if (!gradientModule->isOpen())
        gradientModule->fill(nullptr);
    syncGradientAssistMode();
}

void OrvGLView::handleGradientTouch(const OrvTouchEvent& event, bool secondary)
{
    if (event.pointCount < 1 || !context || !context->layerManager)
        return;
    const int action = event.action;
    const bool press = action == ORV_ACTION_PRESS;
    LayerOrGroupItem* item = context->layerManager->getActiveItem(context->params->canvasKey);
    // Only an item that can be painted takes the gradient.
    QString refusal;
    if (!item)
        refusal = QString();
    else if (item->isGroup() && !maskBeingEdited(item))
        refusal = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在图层组上绘画"));
    else if (!item->isVisibleInTree())
        refusal = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在隐藏图层上绘画"));
    else if (item->isLockInTree())
        refusal = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层已锁定"));
    if (!item || !refusal.isEmpty()) {
        if (press && !refusal.isEmpty())
            showToast(refusal);
        return;
    }
    GradientModule& g = gradientState();
    const float x = event.points[0].x, y = event.points[0].y;
    if (press)
        g.touchBegin(x, y, secondary, inputTimeOf(event));
    else if (action == ORV_ACTION_MOVE)
        g.touchMove(x, y, secondary);
    else if (action == ORV_ACTION_RELEASE || action == ORV_ACTION_CANCEL)
        g.touchEnd(x, y, false, secondary, inputTimeOf(event));
    syncGradientAssistMode();
}

void OrvGLView::drawGradientTool()
{
    GradientModule* g = gradientModule.get();
    ViewTransform* vt = context ? context->viewTransform : nullptr;
    if (!g || !g->isOpen() || !vt)
        return;
    OrvCanvas* preview = g->area.isEmpty() ? nullptr : g->previewCanvas();
    BlitShader* blit = preview ? ShaderManager::getInstance()->getBlitShader(ShaderManager::BlitSwitches{}) : nullptr;
    if (blit && preview->texture && blit->bindWithDefaults()) {
        // The gradient shows as it will land: under the layer's opacity.
        LayerOrGroupItem* active = activeItem();
        const float opacity = active && active->isLayer() ? active->getLayerInfo().opacity() : 1.0f;
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        blit->setSrcImage(preview->texture->name());
        blit->setSrcImgSize(float(preview->width()), float(preview->height()));
        blit->setUseBotColor(false);
        blit->setOneZero(0);
        blit->setOpacity(opacity);
        blit->setBlitType(0);
        blit->setInTexcoord(vt->canvasTexcoords(), 12);
        blit->setUniformMatrix4(blit->mvpLocation(), vt->getViewMvp());
        blit->bindPositions(vt->canvasVertices(), 18);
        if (blit->canDraw())
            glDrawArrays(GL_TRIANGLES, 0, 6);
        blit->release();
        glDisable(GL_BLEND);
    }
    g->draw();
}

bool OrvGLView::replayGradientFill(const GradientFill& record, int key, bool fileAgain)
{
    if (!context || !context->layerManager || record.ctrlpts_size() == 0)
        return false;
    // A damaged record would draw from numbers that are none.
    bool finite = std::isfinite(record.alpha());
    for (const GradientFill::CtrlPtInfo& info : record.ctrlpts())
        finite = finite && std::isfinite(info.posx()) && std::isfinite(info.posy()) && std::isfinite(info.percent());
    if (!finite) {
        OrvLog(kGradientWhere, __LINE__,
               QStringLiteral("replayGradientFill record with a value that is not a number; refused"));
        return false;
    }
    LayerOrGroupItem* item = context->layerManager->getItemById(key, QString::fromStdString(record.layerid()), false);
    if (!item)
        return false;
    context->layerManager->setActiveItem(key, item);
    Layer* layer = item->isLayer() ? item->layer : nullptr;
    LayerGroup* group = item->isGroup() ? item->group : nullptr;
    if (layer)
        layer->setMaskEditing(record.inlayermask());
    else if (group)
        group->setMaskEditing(record.inlayermask());
    GradientModule::GradientFillParams params;
    params.layerId = item->getId();
    params.fillType = record.filltype() == GradientFill::Linear ? GradientModule::Linear : GradientModule::Radial;
    params.maskType = record.masktype();
    params.alpha = record.alpha();
    for (const GradientFill::CtrlPtInfo& info : record.ctrlpts())
        params.ctrlPts.emplace_back(info.percent(), info.posx(), info.posy(), info.isendpt(), uint32_t(info.color()),
                                    1.0f);
    if (record.has_pot())
        params.pot = std::make_unique<PaintPotAction>(record.pot());
    GradientModule& g = gradientState();
    // A gradient left open is committed first, as leaving the tool would.
    submitOpenGradient();
    g.loadParams(&params);
    const bool committed = g.isOpen();
    gradientFilesFill = fileAgain;
    g.applyFill(true, true);
    gradientFilesFill = true;
    g.fill(nullptr);
    if (layer)
        layer->setMaskEditing(false);
    else if (group)
        group->setMaskEditing(false);
    syncGradientAssistMode();
    return committed;
}

OrvRect OrvGLView::gradientRegion(const PaintPotFill& f, OrvCanvas& mask)
{
    const int canvasW = canvasWidth, canvasH = canvasHeight;
    const int minX = std::max(0, f.minX), minY = std::max(0, f.minY);
    const int maxX = std::min(canvasW, f.maxX), maxY = std::min(canvasH, f.maxY);
    const int w = maxX - minX, h = maxY - minY;
    if (w <= 0 || h <= 0 || f.x < 0 || f.y < 0 || f.x >= w || f.y >= h || !context || !context->layerManager)
        return OrvRect();
    bool sampleForAll = false;
    std::unique_ptr<Layer> composite;
    OrvCanvas* sample = potSampleCanvas(f, paintPotTarget(f.item, f.inLayerMask), composite, sampleForAll);
    if (!sample)
        return OrvRect();
    std::vector<uint32_t> source, result;
    std::vector<uint8_t> visited;
    try {
        source.resize(size_t(w) * size_t(h));
        result.assign(size_t(w) * size_t(h), 0u);
        visited.assign(size_t(w) * size_t(h), 0u);
    } catch (const std::bad_alloc&) {
        if (!f.isReplay)
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "填充范围过大, 填充失败!")));
        return OrvRect();
    }
    if (!readPotPixels(*sample, source, minX, canvasH - maxY, w, h))
        return OrvRect();
    // Opaque white: the fill's alpha is the region's coverage.
    FloodFill fill(source[size_t(f.y) * w + f.x], 0xFFFFFFFFu, w, h, 0, 0, w, h, f.ver, f.expandPixelCount, false);
    fill.tolerance = uint32_t(f.ver <= 5 ? 10 : std::max(0, f.tolerance));
    fill.fill(source.data(), result.data(), visited.data(), int64_t(visited.size()), f.x, f.y, sampleForAll);
    if (f.antiAlias)
        softenPotEdge(result, w, h);
    // The region's bounds, read from the coverage itself.
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((result[size_t(y) * w + x] >> 24) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left || bottom < top)
        return OrvRect();
    const OrvRect rect(float(minX + left), float(minY + top), float(minX + right + 1), float(minY + bottom + 1));
    // result is top-down; the mask takes GL rows.
    std::vector<uint8_t> coverage(size_t(w) * size_t(h));
    for (int gy = 0; gy < h; ++gy) {
        const uint32_t* row = result.data() + size_t(h - 1 - gy) * size_t(w);
        for (int x = 0; x < w; ++x)
            coverage[size_t(gy) * w + x] = uint8_t(row[x] >> 24);
    }
    if (mask.texture)
        mask.texture->clear();
    if (!mask.setTextureData(coverage.data(), int64_t(coverage.size()), minX, canvasH - maxY, w, h))
        return OrvRect();
    return rect;
}
