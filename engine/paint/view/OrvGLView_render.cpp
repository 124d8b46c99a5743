#include "OrvGLView.h"

#include "ActionRecorders.h"
#include "DraftOpenTimes.h"
#include "AnimController.h"
#include "LayerCompositor.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "OrvEngine.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "PaintEngine.h"
#include "EngineTexts.h"
#include "BrushModel.pb.h"
#include "common/TaskThread.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>

namespace {
constexpr int64_t kSlowFrameMs = 500;
// The first frame of an opening is composed at the size the canvas shows
// at when that is at most this fraction of its own.
constexpr float kPreviewMaxScale = 0.5f;
// After it, the canvas is composed at its own size in bands of about this
// many pixels, one a frame.
constexpr int kOpeningBandPixels = 4 * 1024 * 1024;

float channel(uint32_t argb, int shift) { return float((argb >> shift) & 0xffu) / 255.0f; }

// The host's light-table setting is not wired yet: an unset draft value
// means no dimming. Below 0.1 the other layers would vanish.
float lightTableOpacity(float draftValue)
{
    const float opacity = draftValue > 0.0f ? draftValue : 1.0f;
    return std::clamp(opacity, 0.1f, 1.0f);
}

void copyDraftSettings(PaintParams& params, const OrvGLView::DraftSettings& draft)
{
    params.lightTableOn = draft.touguangtaiOn;
    params.lightTableOpacity = lightTableOpacity(draft.touguangtaiOpacity);
    params.pixelCanvas = draft.pixelCanvas;
    params.createVer = draft.createVer;
    params.bgColor = draft.bgColor;
    params.bgVisible = !draft.bgIsHide;
    const OrvGLView::DraftSettings::Paper& paper = draft.bgPaper;
    params.setPaperValues(paper.alpha, paper.light, paper.shadow, paper.deposition);
    params.setPaperSettings(paper.scale, paper.depositionOn, paper.type, paper.kind);
    params.setPaperTextures(paper.texturePath1, paper.texturePath2);
}
} // namespace

void OrvGLView::render(const RenderState*)
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid()) {
        qCInfo(lcOrvView).noquote()
            << "----------------------------------------render opengl context invalid"
               "----------------------------------------";
        qCInfo(lcOrvView).noquote() << "ms from last event"
                                    << QDateTime::currentMSecsSinceEpoch() - lastEventMs.load();
        // Without this reset no later updateView would ever ask for a frame.
        renderRequests = 0;
        return;
    }
    if (gl != lastGLContext) {
        lastGLContext = gl;
        qCInfo(lcOrvView).noquote()
            << "----------------------------------------render opengl context changed"
               "----------------------------------------";
        renderRequests = 0;
        updateView(); // the next frame draws normally
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const bool undoRedo = afterUndoRedo.exchange(false);
    bool logged = false;
    const int64_t touchDraw = lastTouchDrawMs.load();
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (touchDraw != 0 && touchDraw + OrvEngine::getDrawEventLogTime() < now) {
        qCInfo(lcOrvView).noquote() << "[touchDraw]"
                                    << "from-touchDraw-to-render" << now - touchDraw;
        logged = true;
    } else {
        logged = undoRedo || (OrvEngine::getRecordRenderTime() && draftReady);
    }

    QElapsedTimer colorTimer;
    colorTimer.start();
    const bool colorRefreshed = refreshColorSpaceForFrame();
    const int64_t colorRefreshMs = colorRefreshed ? colorTimer.elapsed() : 0;

    rendering = true;
    const uint32_t workspaceColor = context->params ? context->params->workspaceColor : 0xff030303u;
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewportX, viewportY, viewportWidth, viewportHeight);
    const bool shown = draftLoaded || layersShown;
    if (!shown) {
        glClearColor(channel(workspaceColor, 16), channel(workspaceColor, 8), channel(workspaceColor, 0), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    if (canvasWidth > 0 && canvasHeight > 0 && viewportWidth > 0 && viewportHeight > 0) {
        // An animation draft shows the timeline's frame (with its onion
        // frames) as this pass finds it.
        if (shown && animController && !resizeActive.load())
            animController->renderPlaybackFrame(animController->hideOnionSkin);
        if (resizeActive.load())
            renderChangeCanvas();
        else
            renderFrame(nullptr, nullptr, true);
    }
    renderRequests = 0;
    rendering = false;
    // Only a pass that began with the layers shown can have drawn them.
    if (shown)
        openTimes->markRenderPass();

    lastTouchDrawMs = 0;
    lastRenderNs = TaskThread::steadyNowNs();
    const int64_t elapsed = timer.elapsed();
    if (logged || elapsed > kSlowFrameMs)
        qCInfo(lcOrvView).noquote() << "[render]"
                                    << "elapsed=" << elapsed << "refreshCS=" << colorRefreshMs << "af-undoRedo=" << undoRedo;
}

void OrvGLView::renderFrame(Layer* target, const QMap<int, QList<LayerOrGroupItem*>>* itemTable, bool screenPass)
{
    PaintParams* params = context ? context->params : nullptr;
    if (!(draftLoaded || layersShown) || closing || !params || !context->layerManager)
        return;
    if (QQuickWindow* host = window.load())
        params->devicePixelRatio = float(host->effectiveDevicePixelRatio());
    lastFrameMs = QDateTime::currentMSecsSinceEpoch();
    if (pendingPreFrame) {
        std::function<void()> once = std::move(pendingPreFrame);
        pendingPreFrame = nullptr;
        once();
    }
    RenderAssist* assist = getRenderAssist(params->canvasKey);
    fillFrameInputs(*assist, target);
    if (!chooseStrokeOpacity(*assist, target != nullptr))
        return;
    Layer* preview = target ? nullptr : openingPreviewTarget();
    // After a reduced first frame the canvas is composed at its own size a
    // band a frame, so that no frame holds the render thread for long.
    const bool banded = !target && !preview && openingPreview;
    OrvRect afterBand;
    if (banded)
        afterBand = limitToOpeningBand(*assist);
    params->targetLayer = target ? target : preview;
    // The opening's account takes the composition of its first frame.
    const bool firstFrame = !target && openTimes->shownNs() > 0 && openTimes->firstFrameNs() == 0;
    const int64_t composeStart = firstFrame ? TaskThread::steadyNowNs() : 0;
    // A flat-out replay's screen keeps its last composition for a while;
    // what was drawn since stays in the dirty rectangles for the next one.
    if (!screenPass || target || preview || !replayHoldsComposition())
        context->layerManager->composeTrees(itemTable ? *itemTable : QMap<int, QList<LayerOrGroupItem*>>());
    params->targetLayer = nullptr;
    if (target)
        return;
    if (banded)
        assist->updateRect.unite(afterBand);
    if (firstFrame) {
        openTimes->add(DraftOpenTimes::FirstCompose, TaskThread::steadyNowNs() - composeStart);
        openTimes->markFirstFrame();
    }
    // The reduced frame is shown until the last band is in.
    const bool bandsLeft = openingPreview && openingBandTop < canvasHeight;
    presentCanvas(nullptr, bandsLeft ? openingPreview->getCanvas(false) : nullptr);
    if (bandsLeft)
        forceUpdateView();
    else
        openingPreview.reset();
    drawSelectionOutline(false);
    drawSelectionDragPreview();
    drawTransformControls();
    drawMirrorGuide();
    drawAssistLines();
    drawShapeOverlay();
    drawGradientTool();
    brushCursorDrawn = false;
    // Window overlays, on the target presentCanvas left bound: the filter's
    // centre handle, then the brush outline over everything else.
    drawFilterCentre();
    renderCursor();
}

void OrvGLView::fillFrameInputs(RenderAssist& assist, Layer* target)
{
    PaintParams* params = context->params;
    params->touchMode = touchMode;
    assist.touchMode = touchMode;
    if (QQuickWindow* host = window.load()) {
        params->windowWidth = int(host->width() * params->devicePixelRatio);
        params->windowHeight = int(host->height() * params->devicePixelRatio);
    }
    if (draftSettings)
        copyDraftSettings(*params, *draftSettings);
    params->canvasWidth = canvasWidth;
    params->canvasHeight = canvasHeight;
    if (!params->keepWorkspaceColors) {
        const __R__::__color__dark__& theme = themeColors();
        params->workspaceColor = theme.color0();
        params->workspaceColor2 = theme.color1();
    }
    params->wholeCanvas = !target || params->pixelCanvas
        || (target->getWidth() == canvasWidth && target->getHeight() == canvasHeight);
    params->fullOpacity = fullOpacity;
}

bool OrvGLView::chooseStrokeOpacity(RenderAssist& assist, bool explicitTarget)
{
    PaintParams* params = context->params;
    LayerOrGroupItem* active = context->layerManager->getActiveItem(params->canvasKey);
    const bool hasActive = active && active->isValid();
    float opacity = params->strokeOpacity;
    if (touchMode == 5) {
        if (selectionTransformState != 0 && selectionTransformState != 1 && !params->keepOpacity && hasActive)
            opacity = active->getLayerInfo().opacity();
        assist.opaque = selectionTransformState != 2;
    } else if (assist.mode == RenderAssist::ModeLayerFilter || assist.mode == RenderAssist::ModeBrushFilter
               || assist.ownOpacity) {
        if (hasActive)
            opacity = active->getLayerInfo().opacity();
        assist.opaque = params->opaqueSetting;
    } else if (assist.mode == RenderAssist::ModeGradientEditing) {
        opacity = hasActive ? active->getLayerInfo().opacity() : 1.0f;
        assist.opaque = true;
    } else {
        PaintEngine* engine = PaintEngine::existingInstance();
        const Brush* brush = engine ? engine->getCurrentBrush(params->canvasKey) : nullptr;
        // A merge or stamp composes into its own target and draws no live
        // stroke; stopping there would leave the merged layer empty.
        if (!brush && !explicitTarget)
            return false;
        if (brush)
            opacity = fullOpacity ? 1.0f : brush->alpha();
        assist.opaque = true;
    }
    params->strokeOpacity = opacity;
    params->liveStrokeOpacity = opacity;
    return true;
}

RenderAssist* OrvGLView::getRenderAssist(int id)
{
    RenderAssist*& assist = context->params->assists[id];
    if (!assist)
        assist = new RenderAssist();
    return assist;
}

void OrvGLView::setRenderAssistRect(const OrvRect* rect, int id)
{
    PaintParams* params = context ? context->params : nullptr;
    if (!params)
        return;
    const OrvRect area = rect ? *rect : OrvRect(0, 0, float(canvasWidth), float(canvasHeight));
    // The composition empties the rect it drew; until then every area asked
    // for is kept, or a quick second edit would hide the first one's.
    if (id != -1) {
        if (RenderAssist* assist = params->assists.value(id))
            assist->updateRect.unite(area);
        return;
    }
    for (RenderAssist* assist : std::as_const(params->assists)) {
        if (assist)
            assist->updateRect.unite(area);
    }
}

bool OrvGLView::renderCanvas(const OrvRect* rect, int id)
{
    setRenderAssistRect(rect, id);
    return renderCanvas();
}

bool OrvGLView::renderCanvas()
{
    // An exporting replay renders into its video, not onto the screen.
    if (replayExporting.load())
        return requestReplayExportFrame();
    // A flat-out replay's batches ask for the frames it shows.
    if (replayHoldsFrames())
        return false;
    // A playing replay renders only every replayRenderInterval-th request
    // (or once a frame time passed), so that fast replays draw many actions
    // per frame.
    if (replayThrottlesRenders()) {
        const int64_t now = TaskThread::steadyNowNs() / 1000000;
        ++replaySkippedRenders;
        if (!replayRenderDue(replaySkippedRenders, replayRenderInterval.load(), now - replayLastRenderMs, false))
            return false;
        replaySkippedRenders = 0;
        replayLastRenderMs = now;
    }
    updateView();
    return true;
}

void OrvGLView::refreshWholeCanvas()
{
    setRenderAssistRect(nullptr, -1);
    updateView();
}

void OrvGLView::setTouguangtaiState(int canvasKey, bool on, bool record)
{
    if (record)
        if (ActionRecorders* r = recorders())
            r->addSwitchTouguangtaiAction(canvasKey, on);
    if (!draftSettings)
        return;
    draftSettings->touguangtaiOn = on;
    renderCanvas(nullptr, -1);
}

void OrvGLView::setTouguangtaiOpacity(int canvasKey, float opacity, bool record)
{
    // Filed even when the view already shows it: the step was taken.
    if (record)
        if (ActionRecorders* r = recorders())
            r->addChangeTouguangtaiOpacityAction(canvasKey, opacity);
    if (!draftSettings || draftSettings->touguangtaiOpacity == opacity)
        return;
    draftSettings->touguangtaiOpacity = opacity;
    renderCanvas(nullptr, -1);
}

Layer* OrvGLView::openingPreviewTarget()
{
    PaintParams* params = context->params;
    ViewTransform* view = context->viewTransform;
    const bool firstFrame = openTimes->shownNs() > 0 && openTimes->firstFrameNs() == 0;
    // Paper and onion tints read the target at canvas coordinates, pixel
    // canvases want their pixels: those frames are composed at full size.
    if (!firstFrame || !view || params->hasPaper() || params->pixelCanvas || animController
        || context->layerManager->frameMode || resizeActive.load())
        return nullptr;
    const float scale = view->getScale();
    if (!(scale > 0.0f) || scale > kPreviewMaxScale)
        return nullptr;
    const int width = std::clamp(int(std::ceil(float(canvasWidth) * scale)), 1, canvasWidth);
    const int height = std::clamp(int(std::ceil(float(canvasHeight) * scale)), 1, canvasHeight);
    if (!openingPreview)
        openingPreview.reset(Layer::create(context, false));
    if (!openingPreview->resize(width, height, RGBA8)) {
        openingPreview.reset();
        return nullptr;
    }
    openingBandTop = 0;
    return openingPreview.get();
}

OrvRect OrvGLView::limitToOpeningBand(RenderAssist& assist)
{
    const int rows = std::max(1, kOpeningBandPixels / std::max(canvasWidth, 1));
    const OrvRect band(0.0f, float(openingBandTop), float(canvasWidth),
                       float(std::min(canvasHeight, openingBandTop + rows)));
    openingBandTop = int(band.bottom);
    const OrvRect dirty = assist.updateRect;
    OrvRect now = dirty;
    if (now.isEmpty() || !now.intersect(band))
        now = OrvRect();
    assist.updateRect = now;
    // What lies below the band waits for the next frames; a dirty
    // rectangle that reaches above it stays whole.
    if (dirty.isEmpty() || dirty.top < band.top)
        return dirty;
    if (dirty.bottom <= band.bottom)
        return OrvRect();
    return OrvRect(dirty.left, std::max(dirty.top, band.bottom), dirty.right, dirty.bottom);
}

void OrvGLView::presentCanvas(const float* canvasQuad, OrvCanvas* shown)
{
    PaintParams* params = context->params;
    OrvCanvas* composite = shown ? shown : params->mainLayer ? params->mainLayer->getCanvas(false) : nullptr;
    if (!composite)
        return;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    PresentParams present;
    present.viewport[0] = viewportX;
    present.viewport[1] = viewportY;
    present.viewport[2] = viewportWidth;
    present.viewport[3] = viewportHeight;
    present.framebuffer = GLuint(framebuffer);
    present.surroundColor = params->workspaceColor;
    present.surroundColor2 = params->workspaceColor2;
    present.surroundPatternOn = params->workspacePattern;
    present.surroundUnitDp = params->workspaceGridDp;
    present.bgColor = params->bgColor;
    present.bgVisible = params->bgVisible;
    present.canvasWidth = canvasWidth;
    present.canvasHeight = canvasHeight;
    present.transforms = params->colorTransforms.isEmpty() ? nullptr : &params->colorTransforms;
    if (canvasQuad)
        context->layerManager->compositor->presentCanvasInto(present, *composite, canvasQuad);
    else
        context->layerManager->compositor->presentCanvas(present, *composite);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
}

void OrvGLView::updateView()
{
    if (rendering)
        return;
    if (renderRequests.fetch_add(1) != 0 || !window)
        return;
    QPointer<QQuickWindow> target = window.load();
    postEvent([target] {
        if (target)
            target->requestUpdate();
    });
}

void OrvGLView::forceUpdateView()
{
    if (!window || forceUpdate.exchange(true))
        return;
    QPointer<QQuickWindow> target = window.load();
    postEvent([this, target] {
        if (target)
            target->requestUpdate();
        forceUpdate = false;
    });
}
