// The tool-mode slots: filters, the paint bucket, selections and the free
// transform, the canvas size mode, and the view's zoom and rotation. Each
// slot tests readiness on the caller's thread and posts a named job; the
// tools themselves run on the render thread.
#include "OrvPaintView.h"

#include "BrushModel.pb.h"
#include "DeformController.h"
#include "EngineServices.h"
#include "IOrvLayerOrGroup.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvasThumb.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvWinSnapshot.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "api/IOrvBrushManager.h"
#include "common/Math.h"
#include "common/OrvLog.h"
#include "common/TaskThread.h"
#include "imaging/DeformImage.h"

#include <google/protobuf/any.pb.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

using FA = FilterAction;
using google::protobuf::Any;

constexpr int64_t kFilterThrottleNs = 16000000;
constexpr const char* kSelectStateOnly = QT_TRANSLATE_NOOP("OrvTexts", "请在选区状态下进行当前操作");

template <typename Message>
std::shared_ptr<Any> packed(const Message& m)
{
    auto any = std::make_shared<Any>();
    any->PackFrom(m);
    return any;
}

// The parameter record of the filter type; null for a type that takes none.
// The centre of the dispersion and perspective blur is the view's filter
// centre (canvas pixels, y down), not the host's.
std::shared_ptr<Any> filterMessage(const FilterParams& p, float centreX, float centreY, int canvasW, int canvasH)
{
    const float cx = canvasW > 0 ? centreX / float(canvasW) : 0.5f;
    const float cy = canvasH > 0 ? 1.0f - centreY / float(canvasH) : 0.5f;
    switch (p.type) {
    case FA::ColorElements: {
        FA::ColorElementsParams m;
        m.set_hue(p.hsvcHue);
        m.set_brightness(p.hsvcBrightness);
        m.set_saturation(p.hsvcSaturation);
        m.set_contrast(p.hsvcContrast);
        return packed(m);
    }
    case FA::GAUSSIAN_BLUR: {
        FA::GaussianBlurParams m;
        m.set_blurstep(p.gaussianBlurStep);
        m.set_blursize(p.gaussianBlurSize);
        return packed(m);
    }
    case FA::Grid: {
        FA::GridParams m;
        m.set_getline(p.gridGetLine);
        m.set_edgew(p.gridEdgeW);
        m.set_griddist(p.gridDist);
        m.set_colorgrid(p.gridColorGrid);
        return packed(m);
    }
    case FA::Grain: {
        FA::GrainParams m;
        m.set_strength(p.grainStrength);
        m.set_ver(p.grainVer);
        m.set_colorful(p.grainColorful);
        return packed(m);
    }
    case FA::Bloom: {
        FA::BloomParams m;
        m.set_spreadten(p.bloomSpreadten);
        m.set_lighten(p.bloomLighten);
        return packed(m);
    }
    case FA::MOSAIC: {
        FA::MosaicParams m;
        m.set_size(p.mosaicSize);
        return packed(m);
    }
    case FA::OPPOSITION:
    case FA::BRIGHT_TO_TRANS:
        return packed(FA::NoneParams());
    case FA::SHARPEN: {
        FA::SharpenParams m;
        m.set_sharpness(p.sharpenSharpness);
        return packed(m);
    }
    case FA::DISPERSION: {
        FA::DispersionParams m;
        m.set_strength(p.dispersionStrength);
        m.set_centerx(cx);
        m.set_centery(cy);
        return packed(m);
    }
    case FA::OIL:
    case FA::EMBOSS: {
        FA::SimpleParams m;
        m.set_strength(p.simpleStrength);
        return packed(m);
    }
    case FA::COLOR_BALANCE: {
        FA::ColorBalanceParams m;
        m.set_shadowr(p.colorBalanceShadowR);
        m.set_shadowg(p.colorBalanceShadowG);
        m.set_shadowb(p.colorBalanceShadowB);
        m.set_midtonesr(p.colorBalanceMidtonesR);
        m.set_midtonesg(p.colorBalanceMidtonesG);
        m.set_midtonesb(p.colorBalanceMidtonesB);
        m.set_highlightsr(p.colorBalanceHighlightdR);
        m.set_highlightsg(p.colorBalanceHighlightdG);
        m.set_highlightsb(p.colorBalanceHighlightdB);
        m.set_preserveluminosity(p.colorBalancePreserveLuminosity);
        return packed(m);
    }
    case FA::Curves: {
        FA::CurvesParams m;
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 4; ++c)
                m.add_rgb(float(p.curves[c * 256 + i]));
        }
        return packed(m);
    }
    case FA::Gradient: {
        FA::GradientParams m;
        for (float v : p.gradientLookup)
            m.add_lookup(v);
        m.set_strength(p.gradientStrength);
        return packed(m);
    }
    case FA::MotionBlur: {
        FA::MotionBlurParams m;
        m.set_angle(p.motionBlurAngle);
        m.set_dist(p.motionBlurDist);
        return packed(m);
    }
    case FA::PerspBlur: {
        FA::PerspBlurParams m;
        m.set_strength(p.perspBlurStrength);
        m.set_radius(p.perspBlurRadius);
        m.set_centerx(cx);
        m.set_centery(cy);
        return packed(m);
    }
    case FA::NoiseBlur: {
        FA::NoiseBlurParams m;
        m.set_noisetype(p.noiseBlurType);
        m.set_singlecolor(p.noiseBlurSingleColor);
        m.set_blendcolor(p.noiseBlurBlendColor);
        m.set_scale(p.noiseBlurScale);
        m.set_strength(p.noiseBlurStrength);
        m.set_frequence(p.noiseBlurFrequence);
        m.set_turbulence(p.noiseBlurTurbulence);
        return packed(m);
    }
    case FA::HALFTONE: {
        FA::HalftoneParams m;
        m.set_size(p.halftoneSize);
        m.set_type(p.halftoneType);
        return packed(m);
    }
    case FA::FINDEDGE: {
        FA::FindEdgeParams m;
        m.set_width(p.findEdgeWidth);
        return packed(m);
    }
    case FA::GLITCH: {
        FA::GlitchParams m;
        m.set_height(p.glitchHeight);
        m.set_strength(p.glitchStength);
        m.set_offset(p.glitchOffset);
        return packed(m);
    }
    case FA::STROKE_OUTSIDE:
        return packed(FA::StrokeOutsideParams());
    default:
        return nullptr;
    }
}

bool filterOpenIn(const RenderAssist* assist)
{
    return assist && (assist->mode == RenderAssist::ModeLayerFilter || assist->mode == RenderAssist::ModeBrushFilter);
}

} // namespace

struct OrvPaintView::FilterRequest {
    int type = 0;
    bool brushMode = false;
    bool showRaw = false;
    std::shared_ptr<Any> message; // null: the type takes no parameters
    int64_t postedNs = 0;
};

void OrvPaintView::installToolModeLinks()
{
    // The window-snapshot node draws the colour picker's loupe through the
    // current view.
    WinSnapshotLinks& snapshot = OrvWinSnapshot::links();
    snapshot.renderPickSnapshot = [](OrvGLView* view, int width, int height) {
        view->renderPickColorSnapshot(width, height);
    };
    snapshot.clearSnapshotShown = [](OrvGLView* view) { view->mPickSnapshotDrawn = false; };
    // Ending the liquefy state commits it.
    specialStateEnds.liquefy = [this](int key) {
        liquefyEnd(nullptr, key, envelope().userId, false, true, true);
        mLiquefyUndoRedoCount = 0;
    };
    toolModeLinks.beginDeformSelection = [this](bool copy) { return OrvGLView::beginDeformSelection(copy); };
    // A placement switches tools as the host does: through the tool switch,
    // which tells the host. Both run on the host thread; the previous tool is
    // read on the render thread, where it is written.
    placeRestoreTool = [this] {
        if (!readyFor("placeRestoreTool"))
            return;
        queueEvent([this] { setCurrentToolIdInGLThread(TOOL_ID(previousToolId), false); },
                   QStringLiteral("OrvPaintView::placeRestoreTool"), true);
    };
    placeSelectTransformTool = [this] { setCurrentToolId(TOOL_ID_Deform_Layer); };
    installPickColorHost();
}

void OrvPaintView::installPickColorHost()
{
    // The host may be missing (a view without a main program): picking then
    // reports nowhere and reads the settings as off.
    pickColorHost.showSnapshot = [this] {
        if (OrvPaintCallback* h = host())
            h->showSnapshot();
    };
    pickColorHost.hideSnapshot = [this] {
        if (OrvPaintCallback* h = host())
            h->hideSnapshot();
    };
    pickColorHost.colorChanged = [this](uint32_t color) {
        if (OrvPaintCallback* h = host())
            h->onPickColorChanged(color);
    };
    pickColorHost.fromCurrentLayer = [this] {
        OrvPaintCallback* h = host();
        return h && h->pickColorFromCurrentLayer();
    };
    pickColorHost.resetBrushOpacity = [this] {
        OrvPaintCallback* h = host();
        return h && h->pickColorAndResetBrushOpacity();
    };
    // Picking over the canvas thumbnail samples the canvas pixel under it.
    pickColorHost.mapThumbToCanvas = [](float& x, float& y) {
        OrvCanvasThumb* thumb = OrvCanvasThumb::current();
        return thumb && thumb->mapToCanvasPixel(x, y);
    };
}

// --- Filters ---

void OrvPaintView::beginFilter(IOrvLayerOrGroup* item)
{
    if (!readyFor("beginFilter"))
        return;
    setFilterPosted = 0;
    setFilterHandled = 0;
    queueEvent([this, item] {
        const int key = envelope().key;
        if (filterOpenIn(getRenderAssist(key)))
            return;
        pendingFilter.reset();
        // An item the host no longer has filters the active item instead.
        beginFilterMode(key, liveItem(item));
        mFilterUndoRedoCount = 0;
    }, QStringLiteral("OrvPaintView::beginFilter"), true);
}

void OrvPaintView::setFilter(FilterParams* params)
{
    if (!params || !readyFor("setFilter"))
        return;
    auto request = std::make_shared<FilterRequest>();
    request->type = params->type;
    request->brushMode = params->isBrushMode;
    request->showRaw = params->showRaw;
    request->message = filterMessage(*params, filterPoint[0], filterPoint[1], canvasWidth, canvasHeight);
    request->postedNs = TaskThread::steadyNowNs();
    ++setFilterPosted;
    queueEvent([this, request] {
        ++setFilterHandled;
        applyFilterRequest(request, true);
    }, QStringLiteral("OrvPaintView::setFilter"), false);
}

// Render thread. A request that changes only parameters waits for a newer
// one, or for 16 ms after the last applied one; the newest held back is
// applied when its time comes or before the filter ends, so the preview and
// the result always show the host's last values.
void OrvPaintView::applyFilterRequest(const std::shared_ptr<FilterRequest>& request, bool throttled)
{
    const int key = envelope().key;
    RenderAssist* assist = getRenderAssist(key);
    const bool open = filterOpenIn(assist);
    const bool onlyParameters =
        request->showRaw == filterShowRaw && request->brushMode == filterOpen && request->type == filterType;
    if (throttled && open && onlyParameters) {
        if (setFilterPosted.load() > setFilterHandled.load())
            return; // a newer request is waiting
        const int64_t since = request->postedNs - setFilterLastApplied;
        if (since < kFilterThrottleNs) {
            pendingFilter = request;
            const int waitMs = int((kFilterThrottleNs - std::max<int64_t>(since, 0)) / 1000000) + 1;
            delay(waitMs, [this] {
                queueEventUnique([this] { applyPendingFilter(); }, QStringLiteral("OrvPaintView::setFilter-held"),
                                 false);
            });
            return;
        }
    }
    pendingFilter.reset();
    filterShowRaw = request->showRaw;
    if (open) {
        if (request->message) {
            setFilterParams(key, !request->showRaw, request->brushMode, request->type, *request->message);
        } else {
            // A type without parameters: the type changes, nothing is applied.
            filterType = request->type;
            filterOpen = request->brushMode;
            assist->mode = request->brushMode ? RenderAssist::ModeBrushFilter : RenderAssist::ModeLayerFilter;
        }
        if (request->brushMode)
            postEvent([this] { setCurrentToolId(TOOL_ID_Brush); });
    }
    setFilterLastApplied = TaskThread::steadyNowNs();
}

void OrvPaintView::applyPendingFilter()
{
    // Only while no newer request is on its way: that one applies itself.
    if (!pendingFilter || setFilterPosted.load() > setFilterHandled.load())
        return;
    std::shared_ptr<FilterRequest> request = std::move(pendingFilter);
    applyFilterRequest(request, false);
}

void OrvPaintView::endFilter(bool save, bool executeBackward)
{
    if (!readyFor("endFilter"))
        return;
    queueEvent([this, save, executeBackward] {
        if (pendingFilter && save)
            applyPendingFilter();
        pendingFilter.reset();
        endFilterMode(envelope().key, save, save);
        if (executeBackward)
            backwardToolId(TOOL_ID_Filter, -1);
    }, QStringLiteral("OrvPaintView::endFilter"), false);
}

void OrvPaintView::closeFilter()
{
    if (!readyFor("closeFilter"))
        return;
    queueEvent([this] {
        pendingFilter.reset();
        endFilterMode(envelope().key, false, false);
        backwardToolId(TOOL_ID_Filter, -1);
    }, QStringLiteral("OrvPaintView::closeFilter"), true);
}

// --- Paint bucket ---

void OrvPaintView::setPaintPotParams(int samplerType, bool fill, bool anti, int expand, int tolerance)
{
    if (!readyFor("setPaintPotParams"))
        return;
    paintPotSettings.referMode = samplerType;
    paintPotSettings.eraserEndOnly = fill;
    paintPotSettings.antiAlias = anti;
    paintPotSettings.expandPixelCount = expand;
    paintPotSettings.tolerance = tolerance;
}

void OrvPaintView::fillAtPosition(int x, int y, std::function<void()> done)
{
    if (!readyFor("fillAtPosition")) {
        if (done)
            postEvent(done);
        return;
    }
    queueEvent([this, x, y, done] {
        RenderAssist* assist = getRenderAssist(envelope().key);
        const int32_t lineType = assist->lineType;
        // One left-button press and release at the point, as the bucket
        // tool takes them.
        OrvTouchEvent event;
        event.fillSourceByQt(1);
        event.pointCount = 1;
        event.points[0].x = float(x);
        event.points[0].y = float(y);
        event.points[0].pressure = 1.0f;
        event.points[0].toolType = 3;
        event.eventTimeMs = QDateTime::currentMSecsSinceEpoch();
        event.action = ORV_ACTION_PRESS;
        handlePaintPot(&event, true);
        event.action = ORV_ACTION_RELEASE;
        handlePaintPot(&event, true);
        assist->lineType = lineType;
        if (done)
            postEvent(done);
    }, QStringLiteral("fillAtPosition"), true);
}

// --- Liquefy ---

void OrvPaintView::setLiquidParams(LiquidType type, float size, float strength, bool sharping, bool previewCursor)
{
    if (!readyFor("setLiquidParams"))
        return;
    {
        // A burst collapses into one job, which takes the newest values.
        QMutexLocker lock(&viewMutex);
        pendingLiquid = {int(type), size, strength, sharping, previewCursor};
    }
    queueEventUnique([this] {
        LiquidRequest r;
        {
            QMutexLocker lock(&viewMutex);
            r = pendingLiquid;
        }
        applyLiquidParams(r.type, r.size, r.strength, r.sharping, r.previewCursor);
    }, QStringLiteral("OrvPaintView::setLiquidParams"), false);
}

void OrvPaintView::liquidRebuild(int step, bool end)
{
    if (!readyFor("liquidRebuild"))
        return;
    queueEvent([this, step, end] {
        const Envelope e = envelope();
        if (end)
            liquefyRebuild(true, float(step) / 100.0f, e.key, e.userId, 0, true);
        else
            liquefyRebuildPreview(float(step) / 100.0f);
    }, QStringLiteral("OrvPaintView::liquidRebuild"), true);
}

void OrvPaintView::liquidReset()
{
    if (!readyFor("liquidReset"))
        return;
    liquidReset(30, 10, 0);
}

void OrvPaintView::liquidReset(int delayMs, int steps, int index)
{
    if (index >= steps) {
        queueEvent([this] {
            const Envelope e = envelope();
            liquefyReset(e.key, e.userId, false, true);
        }, QStringLiteral("OrvPaintView::liquidReset"), true);
        return;
    }
    queueEvent([this, delayMs, steps, index] {
        liquefyResetPreview(1.0f - Math::smoothStep(float(index + 1) / float(steps)));
        postDelayed(delayMs, [this, delayMs, steps, index] { liquidReset(delayMs, steps, index + 1); });
    }, QStringLiteral("OrvPaintView::liquidReset"), true);
}

void OrvPaintView::endLiquid(bool submit)
{
    if (!readyFor("endLiquid") || liquefyClosing.exchange(true))
        return;
    if (submit)
        showWaiting(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在处理画布任务")));
    queueEvent([this, submit] {
        const Envelope e = envelope();
        const int state = getRenderAssist(e.key)->mode;
        liquefyEnd(nullptr, e.key, e.userId, false, true, submit);
        mLiquefyUndoRedoCount = 0;
        liquefyClosing = false;
        showWaiting(QString());
        if (state == RenderAssist::ModeLiquefy)
            backwardToolId(TOOL_ID_Liquefy, -1);
    }, QStringLiteral("endLiquid"), false);
}

// --- Leaf ---

// The setting and the brush are the render thread's: strokes read both there,
// and a press queued after this call sees the new setting. The key's brush
// is the leaf's only while the leaf tool is current; another tool's brush
// is left alone, and the leaf tool takes the setting when it is chosen.
void OrvPaintView::setLeafType(bool fill)
{
    if (!readyFor("setLeafType"))
        return;
    queueEvent([this, fill] {
        leafDrawingMode = fill;
        if (currentToolId == TOOL_ID_Leaf)
            applyLeafFill();
    }, QStringLiteral("OrvPaintView::setLeafType"), true);
}

void OrvPaintView::applyLeafFill()
{
    PaintEngine* engine = PaintEngine::existingInstance();
    Brush* leaf = engine ? engine->getBrush(envelope().key, 4) : nullptr;
    if (!leaf) {
        OrvLog("OrvPaintView::setLeafType", __LINE__, QStringLiteral("setLeafType: the key has no leaf brush"));
        return;
    }
    // A leaf that does not fill cuts its shape out of the layer.
    leaf->set_eraser(!leafDrawingMode);
    // Setting the library's colour again makes it refresh the brush; the
    // library is driven from the host's thread.
    postEvent([] {
        const auto& provider = engineServices().brushManager;
        if (IOrvBrushManager* library = provider ? provider() : nullptr)
            library->setColor(true, library->getColor(true));
    });
}

// --- Selections ---

void OrvPaintView::beginSelectArea()
{
    if (!readyFor("beginSelectArea"))
        return;
    queueEvent([this] {
        if (currentToolId != TOOL_ID_Select)
            return;
        endDeformSync(false, false);
        beginLayerSelection(envelope().key, false);
    }, QStringLiteral("OrvPaintView::beginSelectArea"), true);
}

void OrvPaintView::setSelectAreaParams(SelectType type, bool add)
{
    if (!readyFor("setSelectAreaParams"))
        return;
    const int selectType = int(type);
    queueEvent([this, selectType, add] {
        if (getRenderAssist(envelope().key)->mode != RenderAssist::ModeLayerSelection) {
            showToast(QString::fromUtf8(kSelectStateOnly));
            return;
        }
        setSelectType(selectType);
        selectAdd = add;
        if (selectionAdditiveSink)
            selectionAdditiveSink(add);
        selectCombine = add ? SelectAdd : SelectReplace;
        // The shapes the selection tool drags; the brush, leaf and wand
        // types keep the last shape.
        if (selectType == 3)
            selectShape = SelectLasso;
        else if (selectType == 4)
            selectShape = SelectRect;
        else if (selectType == 5)
            selectShape = SelectEllipse;
        else if (selectType == 6)
            selectShape = SelectWand;
        renderCanvas();
    }, QStringLiteral("OrvPaintView::setSelectAreaParams"), true);
}

void OrvPaintView::setSelectMagicParams(float expand, float tolerance, int samplerType, bool anti, bool pickContinue)
{
    if (!readyFor("setSelectMagicParams"))
        return;
    magicWandSettings = MagicWandSettings{expand, tolerance, samplerType, anti, pickContinue};
    selectWandTolerance = int(std::lround(tolerance));
    selectWandContiguous = pickContinue;
    selectWandExpand = int(std::lround(expand));
    selectWandSampleSource = samplerType;
    selectWandAntiAlias = anti;
    updateView();
}

void OrvPaintView::setSelectStandard(bool standard)
{
    if (!readyFor("setSelectStandard"))
        return;
    queueEvent([this, standard] {
        if (getRenderAssist(envelope().key)->mode != RenderAssist::ModeLayerSelection) {
            showToast(QString::fromUtf8(kSelectStateOnly));
            return;
        }
        if (selectSquare == standard)
            return;
        selectSquare = standard;
        // A rectangle or ellipse still being dragged takes the new mode at once.
        reshapeSelectDrag();
    }, QStringLiteral("OrvPaintView::setSelectStandard"), true);
}

void OrvPaintView::selectReverse()
{
    if (!readyFor("selectReverse"))
        return;
    queueEvent([this] {
        if (mEditState == 5) {
            showToast(QString::fromUtf8(kSelectStateOnly));
            return;
        }
        const Envelope e = envelope();
        OrvGLView::selectReverse(nullptr, e.key, e.userId, true, true);
    }, QStringLiteral("OrvPaintView::selectReverse"), true);
}

void OrvPaintView::endSelectArea(bool selectOrClear, bool copyOrCut)
{
    if (!readyFor("endSelectArea"))
        return;
    queueEvent([this, selectOrClear, copyOrCut] {
        const Envelope e = envelope();
        if (!selectOrClear) {
            clearSelectionArea(e.key, e.userId, false, true, true);
            return;
        }
        if (!toolModeLinks.beginDeformSelection) {
            OrvLog("OrvPaintView::endSelectArea", __LINE__,
                   QStringLiteral("endSelectArea refused: lifting a selection is not available"));
            return;
        }
        if (toolModeLinks.beginDeformSelection(copyOrCut))
            transformSource = 3;
    }, QStringLiteral("OrvPaintView::endSelectArea"), true);
}

void OrvPaintView::createSelectAreaFromLayer(IOrvLayerOrGroup* item)
{
    if (!readyFor("createSelectAreaFromLayer"))
        return;
    // The id only: the handle itself is not touched on the render thread.
    LayerOrGroupItem* live = liveItem(item);
    const QString id = live ? live->getId() : QString();
    queueEvent([this, id] {
        const Envelope e = envelope();
        LayerManager* layers = context->layerManager;
        LayerOrGroupItem* target = id.isEmpty() ? nullptr : layers->getItemById(e.key, id, true);
        if (!target)
            target = layers->getActiveItem(e.key);
        if (!target || !target->isValid() || !target->isLayer())
            return;
        RenderAssist* assist = getRenderAssist(e.key);
        // The old selection goes without a record of its own.
        if (assist->selectionCanvas) {
            assist->selectionCanvas->fillColor(0xFF000000u);
            assist->selectionBounds.set(0, 0, 0, 0);
        }
        layerToSelectArea(target->getId(), e.key, e.userId, e.frameId, true, true, false);
        renderCanvas(nullptr, e.key);
    }, QStringLiteral("OrvPaintView::createSelectAreaFromLayer"), true);
}

// --- Free transform ---

void OrvPaintView::beginDeform()
{
    if (!readyFor("beginDeform"))
        return;
    // The tool switch does not open the layer-content transform yet; the
    // slot opens it for the transform tool when none is open.
    queueEvent([this] {
        if (currentToolId != TOOL_ID_Deform_Layer || mDeformController)
            return;
        if (beginDeformLayerContent())
            transformSource = 3;
    }, QStringLiteral("OrvPaintView::beginDeform"), true);
}

void OrvPaintView::setDeformParams(DeformType type, bool newLayer, DeformationSampleType sampleType)
{
    if (!readyFor("setDeformParams"))
        return;
    const int deformType = int(type);
    const int sample = int(sampleType);
    queueEvent([this, deformType, newLayer, sample] {
        if (mDeformController) {
            mDeformController->setType(deformType);
            mDeformController->sampleType = sample;
        }
        if (transformSource != 2 && newLayer && transformSource == 3 && mDeformItems.size() > 1) {
            mDeformToNewLayer = false;
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "选中多个图层时不能变换到新图层")));
            return;
        }
        mDeformToNewLayer = transformSource != 2 && newLayer;
        renderCanvas(nullptr, envelope().key);
    }, QStringLiteral("OrvPaintView::setDeformParams"), true);
}

void OrvPaintView::deformFlip(bool hori)
{
    if (!readyFor("deformFlip"))
        return;
    queueEvent([this, hori] {
        ImgDeformation* d = mDeformController ? mDeformController->currentDeformation() : nullptr;
        if (!d)
            return;
        d->flip(hori);
        mDeformController->refreshMesh();
        renderCanvas(nullptr, envelope().key);
    }, QStringLiteral("OrvPaintView::deformFlip"), true);
}

void OrvPaintView::deformReset()
{
    if (!readyFor("deformReset"))
        return;
    queueEvent([this] {
        ImgDeformation* d = mDeformController ? mDeformController->currentDeformation() : nullptr;
        if (!d)
            return;
        d->reset();
        mDeformController->refreshMesh();
        renderCanvas(nullptr, envelope().key);
    }, QStringLiteral("OrvPaintView::deformReset"), true);
}

void OrvPaintView::transDeform(float dx, float dy)
{
    if (!readyFor("transDeform"))
        return;
    queueEvent([this, dx, dy] {
        ImgDeformation* d = mDeformController ? mDeformController->currentDeformation() : nullptr;
        if (!d)
            return;
        for (QPointF* p : d->points)
            d->moveInView(*p, dx, dy);
        mDeformController->refreshMesh();
        renderCanvas(nullptr, envelope().key);
    }, QStringLiteral("OrvPaintView::transDeform"), false);
}

void OrvPaintView::endDeform(bool submit)
{
    if (!readyFor("endDeform"))
        return;
    queueEvent([this, submit] { endDeformSync(submit, true); }, QStringLiteral("OrvPaintView::endDeform"), true);
}

void OrvPaintView::endDeformSync(bool commit, bool switchTool)
{
    if (!isReady())
        return;
    if (!mDeformController) {
        transformSource = 2;
        return;
    }
    const int source = transformSource;
    endPlacePhoto(commit, {});
    if (source == 3) {
        transformSource = 3;
        if (switchTool) {
            beginLayerSelection(envelope().key, false);
            currentToolId = TOOL_ID_Select;
            updateUIModuleEnable();
            postToolChanged();
        }
        return;
    }
    if (switchTool)
        backwardToolId(TOOL_ID_Deform_Layer, source == 0 && commit ? TOOL_ID_Select : -1);
    transformSource = 2;
}

// --- Canvas size ---

// Render thread: the frame back to the whole canvas, every edge anchored.
void OrvPaintView::changeCanvasFrameReset(bool keepFlags)
{
    if (!keepFlags) {
        resizeKeepRatio = false;
        resizeSnap = false;
    }
    // The frame is edited on an upright, unpanned canvas at 1:1, shrunk to
    // half the view when larger so the frame has room to grow.
    if (ViewTransform* vt = context ? context->viewTransform : nullptr) {
        const float vw = vt->viewWidth(), vh = vt->viewHeight();
        const float cw = vt->canvasWidth(), ch = vt->canvasHeight();
        if (vw > 0 && vh > 0 && cw > 0 && ch > 0) {
            float target = 1.0f;
            if (cw > vw * 0.5f || ch > vh * 0.5f)
                target = std::min(vw * 0.5f / cw, vh * 0.5f / ch);
            // The fit is a pure scale about the view centre; rescaled there
            // it becomes the wanted one.
            vt->resetScale(3);
            const float fit = vt->getScale();
            if (fit > 0)
                vt->scaleAround(vw * 0.5f, vh * 0.5f, target / fit);
            transformChanged = true;
        }
    }
    resizeRect[0] = 0;
    resizeRect[1] = 0;
    resizeRect[2] = float(canvasWidth);
    resizeRect[3] = float(canvasHeight);
    resizeMask = 63;
    if (resizeLinks.onChangeCanvas) {
        auto tell = resizeLinks.onChangeCanvas;
        const int w = canvasWidth, h = canvasHeight;
        const bool keep = resizeKeepRatio, snap = resizeSnap;
        postEvent([tell, w, h, keep, snap] { tell(w, h, keep, snap); });
    }
}

void OrvPaintView::beginChangeCanvas()
{
    if (!readyFor("beginChangeCanvas"))
        return;
    queueEvent([this] {
        resizeActive = true;
        changeCanvasFrameReset(true);
        updateView();
    }, QStringLiteral("OrvPaintView::beginChangeCanvas"), false);
}

void OrvPaintView::setChangeCanvasParams(int w, int h, bool keepRatio, bool align)
{
    if (!readyFor("setChangeCanvasParams"))
        return;
    queueEvent([this, w, h, keepRatio, align] {
        resizeRect[2] = resizeRect[0] + float(w);
        resizeRect[3] = resizeRect[1] + float(h);
        resizeKeepRatio = keepRatio;
        resizeSnap = align;
        updateView();
    }, QStringLiteral("OrvPaintView::setChangeCanvasParams"), false);
}

void OrvPaintView::resetChangeCanvas()
{
    if (!readyFor("resetChangeCanvas"))
        return;
    queueEvent([this] {
        changeCanvasFrameReset(false);
        updateView();
    }, QStringLiteral("OrvPaintView::resetChangeCanvas"), false);
}

void OrvPaintView::endChangeCanvas(bool submit)
{
    if (!readyFor("endChangeCanvas") || !resizeActive.exchange(false))
        return;
    if (submit)
        showWaiting(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在调整画布尺寸")));
    delay(100, [this, submit] {
        queueEvent([this, submit] {
            if (submit) {
                applyChangeCanvas();
                backwardToolId(TOOL_ID_Change_Canvas, TOOL_ID_Change_Image);
                showWaiting(QString());
            } else {
                backwardToolId(TOOL_ID_Change_Canvas, TOOL_ID_Change_Image);
            }
            updateView();
        }, QStringLiteral("endChangeCanvas"), false);
    });
}

// --- Zoom and rotation ---

// The view transform belongs to the render thread, so the in-place slots
// that change it hand the change to a job; the zoom gesture's own state is
// atomic and stays on the caller's thread.
void OrvPaintView::setScaleType(bool big, bool fitScreen)
{
    if (!readyFor("setScaleType"))
        return;
    if (!fitScreen) {
        zoomClickIn = big;
        resetMouseCursor(false);
        return;
    }
    queueEvent([this] {
        if (!context->viewTransform)
            return;
        context->viewTransform->resetScale(1);
        transformChanged = true;
        notifyScrollValueChanged(true, 0);
        renderCanvas();
    }, QStringLiteral("OrvPaintView::setScaleType"), true);
}

void OrvPaintView::beginScale(bool big)
{
    if (!readyFor("beginScale"))
        return;
    const int running = scaleDirection.load();
    if ((running == 1 && big) || (running == 0 && !big)) {
        endScale();
        return;
    }
    scaleDirection = big ? 1 : 0;
    const int64_t start = QDateTime::currentMSecsSinceEpoch();
    scaleStartMs = start;
    // A new id stops the previous timer's steps.
    scaleTimerId = start;
    scaleZoomIn = big;
    handleScaleTimer(start, big);
}

void OrvPaintView::endScale()
{
    if (!readyFor("endScale"))
        return;
    scaleDirection = -1;
    scaleStartMs = 0;
    scaleTimerId = 0;
}

// Render thread: the pivot of a rotation in centred view coordinates; the
// view centre unless the canvas centre or the pointer is asked for. The
// pointer is the pressed one, else the last hover position inside the view.
QPointF OrvPaintView::rotationPivot(const ViewTransform& vt, bool canvasCentre, bool pointer) const
{
    if (canvasCentre)
        return vt.zoom().map(QPointF(0, 0));
    if (!pointer)
        return QPointF(0, 0);
    float x = vt.viewWidth() / 2, y = vt.viewHeight() / 2;
    if (pointerDown) {
        x = lastPos[0];
        y = lastPos[1];
    } else if (cursorPos[0] > 0 && cursorPos[1] > 0) {
        x = cursorPos[0];
        y = cursorPos[1];
    }
    const OrvPoint c = vt.viewToCentered(x, y);
    return QPointF(c.x, c.y);
}

void OrvPaintView::rotCanvas(bool aroundViewCenter, bool aroundCanvasCenter, bool aroundMouse, float rad)
{
    if (!readyFor("rotCanvas"))
        return;
    queueEvent([this, aroundViewCenter, aroundCanvasCenter, aroundMouse, rad] {
        ViewTransform* vt = context->viewTransform;
        if (!vt)
            return;
        const QPointF pivot = rotationPivot(*vt, aroundCanvasCenter && !aroundViewCenter,
                                            aroundMouse && !aroundViewCenter && !aroundCanvasCenter);
        vt->rotateAround(rad, float(pivot.x()), float(pivot.y()));
        transformChanged = true;
        notifyScrollValueChanged(true, 0);
        renderCanvas();
    }, QStringLiteral("OrvPaintView::rotCanvas"), true);
}

void OrvPaintView::uprightCanvas(bool aroundViewCenter, bool aroundCanvasCenter, bool aroundMouse, bool fitView)
{
    if (!readyFor("uprightCanvas"))
        return;
    queueEvent([this, aroundViewCenter, aroundCanvasCenter, aroundMouse, fitView] {
        ViewTransform* vt = context->viewTransform;
        if (!vt)
            return;
        if (!aroundViewCenter && !aroundCanvasCenter && !aroundMouse && fitView) {
            vt->resetScale(3);
        } else {
            const QPointF pivot = rotationPivot(*vt, aroundCanvasCenter && !aroundViewCenter,
                                                aroundMouse && !aroundViewCenter && !aroundCanvasCenter);
            vt->rotateAround(-vt->getRotation(), float(pivot.x()), float(pivot.y()));
        }
        transformChanged = true;
        notifyScrollValueChanged(true, 0);
        renderCanvas();
    }, QStringLiteral("OrvPaintView::uprightCanvas"), true);
}
