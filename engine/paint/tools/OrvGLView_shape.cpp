// The canvas view's side of the shape tool: it gives the module a stroke
// record, hands it the tool's pointer events, draws the module's path into
// the stroke buffers whenever the shape changes, and commits a finished
// shape as an ordinary stroke. Render thread only.

#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "CommonHelpers.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvRandom.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ShapeModule.h"
#include "StrokePathSet.h"
#include "ViewTransform.h"
#include "common/OrvLog.h"
#include "manager/BrushManager.h"
#include "manager/BrushWraper.h"

namespace {

const char* const kShapeWhere = "engine/paint/tools/OrvGLView_shape";

void clearIfUsable(OrvCanvas* canvas)
{
    if (canvas && canvas->hasTexture())
        canvas->clear();
}

} // namespace

int OrvGLView::shapeLineType(int shapeType)
{
    switch (shapeType) {
    case Line:
    case LineStrip:
        return DrawLine::LINE;
    case Ellipse:
    case MajorArc:
        return DrawLine::ELLIPSE;
    case Rectangle:
        return DrawLine::RECTANGLE;
    case Polygon:
        return DrawLine::POLYGON;
    case Curve:
    case MinorArc:
        return DrawLine::CURVES;
    default:
        return DrawLine::NORMAL;
    }
}

void OrvGLView::initShapeModule()
{
    if (shapeModule || !context)
        return;
    shapeModule = std::make_shared<ShapeModule>(context);
    if (context->params)
        context->params->shapeModule = shapeModule.get();
    shapeModule->setCallbacks(
        [this](ShapeType type, QList<OrvPoint>& points, bool closed, bool fromOneLineShape) {
            OrvLog(kShapeWhere, __LINE__,
                   QStringLiteral("ShapeModule submit shape shapeType: %1 fromOneLineShape: %2")
                       .arg(int(type))
                       .arg(fromOneLineShape));
            onSubmitShape(type, points, closed, fromOneLineShape);
        },
        [this](float x, float y) {
            OrvLog(kShapeWhere, __LINE__, QStringLiteral("ShapeModule new shape"));
            onNewShape(x, y);
        },
        [this](bool fromTouch) { onShapeChanged(fromTouch); });
    saveLinks.shapeEditing = [this] { return shapeModule && shapeModule->isShapeOpen(); };
    // recognition: the stroke recogniser is bound to onLine2Shape by the
    // stroke-to-shape side.
}

void OrvGLView::releaseShapeModule()
{
    if (context && context->params)
        context->params->shapeModule = nullptr;
    shapeModule.reset();
}

bool OrvGLView::dispatchShapeTouch(OrvTouchEvent* event, bool last)
{
    ShapeModule* module = shapeModule.get();
    if (!module || !event)
        return false;
    const int action = event->action;
    const bool press = action == ORV_ACTION_PRESS;
    if (currentToolId == TOOL_ID_Shape) {
        shapeTouchCaptured = false;
        // Of a batch of queued moves only the last reaches the module. The
        // shape tool has no other handling: what the module leaves (a curve
        // press, a refused layer) goes nowhere else.
        if (last || action != ORV_ACTION_MOVE)
            handleShapeTouch(event);
        return true;
    }
    // Another tool's events restore a brush whose mixing the preview held.
    suspendMixColor(nullptr);
    // A shape opened from a stroke stays editable under the other tools.
    if (press) {
        shapeTouchCaptured = false;
        const bool open = module->editState == ShapeModule::kOpen || module->curveState == ShapeModule::kCurveOpen;
        if (!open || !module->fromOneLineShape)
            return false;
        shapeTouchCaptured = handleShapeTouch(event);
        return shapeTouchCaptured;
    }
    if (!shapeTouchCaptured)
        return false;
    if (action != ORV_ACTION_MOVE)
        shapeTouchCaptured = false;
    if (!last && action == ORV_ACTION_MOVE)
        return true;
    handleShapeTouch(event);
    return true;
}

bool OrvGLView::handleShapeTouch(OrvTouchEvent* event)
{
    ShapeModule* module = shapeModule.get();
    if (!module || !event || event->pointCount < 1 || !context || !context->params || !context->layerManager)
        return false;
    const int key = context->params->canvasKey;
    LayerOrGroupItem* item = context->layerManager->getActiveItem(key);
    if (!item)
        return false;
    const int action = event->action;
    const bool press = action == ORV_ACTION_PRESS;
    const bool group = item->isGroup();
    const bool hidden = !item->isVisibleInTree() && !context->params->wigglyDraft;
    const bool locked = item->isLockInTree();
    if (group || hidden || locked) {
        if (press)
            showToast(group    ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在图层组上绘画"))
                      : hidden ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在隐藏图层上绘画"))
                               : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层已锁定")));
        return false;
    }
    RenderAssist* assist = getRenderAssist(key);
    Brush* brush = PaintEngine::getInstance()->getCurrentBrush(key);
    suspendMixColor(brush);
    const float x = event->points[0].x;
    const float y = event->points[0].y;
    float secondary = -1;
    float pressure = getPress(*event, 0, 1.0f, &secondary);
    if (pressure < 0)
        pressure = brush && brush->opentaper() ? 100.0f : 20.0f;

    if (action == ORV_ACTION_MOVE)
        return module->touchMove(x, y, true);
    if (!press) {
        mEditState = 0;
        return module->touchEnd(x, y);
    }

    mEditState = 1;
    strokeLineType = assist->lineType;
    assist->bufferFrozen = false;
    mStrokeDrawRect = OrvRect();
    if (!currentLine)
        currentLine = std::make_shared<DrawLine>();
    DrawLine& line = *currentLine;
    line.Clear();
    line.set_layerid(item->getId().toStdString());
    line.set_ver(lineVersion);
    line.set_linetype(DrawLine::LineType(strokeLineType));
    line.set_brushtype(DrawLine::BRU_NORMAL);
    line.set_randomseed(randomInt());
    DrawPoint* first = line.add_points();
    const OrvPoint c = context->viewTransform ? context->viewTransform->viewToCanvas(x, y) : OrvPoint(x, y);
    first->set_x(c.x);
    first->set_y(c.y);
    first->set_pressure(pressure);
    stampStrokeMirror(line);
    module->strokeRecord = &line;
    const bool taken = module->touchBegin(x, y);
    if (taken) {
        clearIfUsable(assist->layerSnapshot0);
        module->touchMove(x, y, true);
    }
    return taken;
}

void OrvGLView::syncShapeWiggly()
{
    ShapeModule* module = shapeModule.get();
    if (module && context && context->params && module->paths.mirror() != context->params->wigglyDraft)
        module->setWigglyDraw(context->params->wigglyDraft);
}

void OrvGLView::onNewShape(float, float)
{
    ShapeModule* module = shapeModule.get();
    if (!module || !context || !context->params)
        return;
    syncShapeWiggly();
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    strokeLineType = assist->lineType;
    const Brush* brush = PaintEngine::getInstance()->getCurrentBrush(key);
    mEditState = 1;
    if (!currentLine)
        currentLine = std::make_shared<DrawLine>();
    DrawLine& line = *currentLine;
    line.Clear();
    line.set_ver(lineVersion);
    line.set_linetype(DrawLine::LineType(strokeLineType));
    stampStrokeMirror(line);
    strokeRect = OrvRect();
    line.set_brushtype(DrawLine::BRU_NORMAL);
    assist->bufferFrozen = false;
    int s1 = 0, s2 = 0, s3 = 0;
    threeDistinctSeeds(s1, s2, s3);
    line.set_randomseed(s1);
    if (context->params->wigglyDraft) {
        WigglyLineInfo* info = line.mutable_wigglylineinfo();
        info->set_randomseed1(s1);
        info->set_randomseed2(s2);
        info->set_randomseed3(s3);
    }
    if (!strokePaths)
        strokePaths = std::make_shared<StrokePathSet>();
    strokePaths->setRandomSeed({s1, s2, s3, brush && brush->usetexoffset(), brush ? brush->ver() : 0});
    module->strokeRecord = &line;
}

void OrvGLView::onShapeChanged(bool fromTouch)
{
    if (fromTouch && mEditState == 1) {
        if (strokeDrawFrameMs != lastFrameMs.load()) {
            strokeDrawCount = 0;
            strokeDrawFrameMs = lastFrameMs.load();
        }
        ++strokeDrawCount;
        if (!checkRenderInterval(1))
            return;
    }
    drawShapePreview();
}

OrvRect OrvGLView::drawShapePreview()
{
    ShapeModule* module = shapeModule.get();
    if (!module || !context || !context->params)
        return {};
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    Brush* brush = PaintEngine::getInstance()->getCurrentBrush(key);
    suspendMixColor(brush);
    const DrawLine* s = module->strokeRecord;
    const int copies = module->paths.mirror() ? 3 : 1;
    BrushLibrary* library = brushLibrary();
    // A smudging brush reads the layer under it: the buffers start from a
    // copy of the layer, as a smudge stroke's do.
    const bool smear = brush && library && library->needSmearRender(DrawLine::BRU_NORMAL, brush, false, true);
    strokeSmear = smear;
    assist->brushType = DrawLine::BRU_NORMAL;
    if (smear) {
        takeSmudgeStart(context->layerManager ? context->layerManager->getActiveItem(key) : nullptr, *assist);
    } else {
        for (int i = 0; i < copies; ++i) {
            clearIfUsable(assist->strokeTexture(i));
            clearIfUsable(assist->layerSnapshot(i));
        }
    }
    OrvRect drawn;
    if (brush && s && (!smear || smudgeSourceTaken)) {
        StrokeArgs args;
        args.pixelCanvas = context->params->pixelCanvas;
        args.lineVersion = lineVersion;
        args.brushType = s->brushtype();
        args.mirror = s->has_mirror() ? &s->mirror() : nullptr;
        args.listenerFlag = true;
        StrokeCallbacks none;
        auto pathOf = [module](int copy) -> OrvPath& {
            return copy == 0 ? module->paths.primary() : module->paths.copy(copy - 1);
        };
        // The whole path again, from its first point and first seed.
        module->paths.resetStrokeState();
        const bool dual = !smear && brush->usedualbrush() && brush != &Brush::default_instance()
            && brush->has_dualbrush();
        if (dual) {
            // The dual brush's coverage goes to the second buffer, which the
            // merge reads as the stroke's mask.
            Brush dualBrush = brush->dualbrush();
            dualBrush.set_color(brush->color());
            dualBrush.set_hollowcolor(brush->hollowcolor());
            module->paths.selectBrushState(false);
            args.brush = &dualBrush;
            OrvRect dualRect;
            for (int i = 0; i < copies; ++i) {
                OrvCanvas* second = assist->layerSnapshot(i);
                if (!second || !second->hasTexture())
                    continue;
                args.path = &pathOf(i);
                dualRect.unite(second->drawStroke(args, none));
            }
            module->paths.selectBrushState(true);
            mDualStrokeRect = dualRect;
            drawn.unite(dualRect);
        }
        args.brush = brush;
        for (int i = 0; i < copies; ++i) {
            OrvCanvas* target = assist->strokeTexture(i);
            if (!target || !target->hasTexture())
                continue;
            args.path = &pathOf(i);
            args.sourceCanvas = smear ? assist->layerSnapshot(i) : nullptr;
            drawn.unite(target->drawStroke(args, none));
        }
        uniteMirrorCopies(drawn);
    }
    mStrokeDrawRect = drawn;
    mStrokeDrawRect.unite(mShapeLastRect);
    mShapeLastRect = drawn;
    strokeRect = mStrokeDrawRect;
    prepareRenderAssist(key, {mStrokeDrawRect}, nullptr);
    if (mStrokeDrawRect.isEmpty())
        renderCanvas();
    else
        renderCanvas(&mStrokeDrawRect, key);
    return drawn;
}

void OrvGLView::onSubmitShape(ShapeType type, QList<OrvPoint>& points, bool closed, bool fromOneLineShape)
{
    ShapeModule* module = shapeModule.get();
    if (!module || !context || !context->params || !context->layerManager)
        return;
    const int key = context->params->canvasKey;
    Layer* layer = context->layerManager->getActiveLayer(key);
    LayerOrGroupItem* item = context->layerManager->getActiveItem(key);
    DrawLine* r = module->strokeRecord;
    if (!layer || !item || item->isGroup() || !r)
        return;
    const int lineType = shapeLineType(int(type));
    r->set_linetype(DrawLine::LineType(lineType));
    r->clear_touchstartrot();
    r->clear_points();
    for (const OrvPoint& p : points) {
        DrawPoint* d = r->add_points();
        d->set_x(p.x);
        d->set_y(p.y);
        float pressure = 100.0f;
        float secondary = 100.0f;
        if (fromOneLineShape) {
            pressure = p.pressure;
            secondary = p.secondaryPressure < 0 ? p.pressure : p.secondaryPressure;
        }
        d->set_pressure(pressure);
        if (secondary != pressure)
            d->set_secondarypressure(secondary);
        d->set_tiltangle(p.tiltAngle);
    }
    ShapeInfo info;
    info.set_closed(closed);
    module->fillSubmittedTapers(info, r->points_size());
    r->mutable_shapeinfo()->PackFrom(info);
    r->set_layerid(item->getId().toStdString());

    // The buffers must hold exactly the path being committed.
    drawShapePreview();
    Brush* brush = PaintEngine::getInstance()->getCurrentBrush(key);
    strokeLineType = lineType;
    if (currentLine.get() == r && brush) {
        const Brush used = *brush;
        submitLine(lineType, &used, true);
    } else {
        OrvLog(kShapeWhere, __LINE__, QStringLiteral("onSubmitShape no brush or record, shape dropped"));
    }
    RenderAssist* assist = getRenderAssist(key);
    for (int i = 0; i < 3; ++i) {
        clearIfUsable(assist->strokeTexture(i));
        clearIfUsable(assist->layerSnapshot(i));
    }
    strokeRect = OrvRect();
    mShapeLastRect = OrvRect();
    if (fromOneLineShape) {
        if (assist->mode == RenderAssist::ModeShapeEditing) {
            module->finish(false);
            assist->mode = RenderAssist::ModeNormal;
            renderCanvas(nullptr, key);
        }
        assist->lineType = DrawLine::NORMAL;
        mEditState = 0;
    }
}

void OrvGLView::suspendMixColor(Brush* brush)
{
    if (!context || !context->params)
        return;
    // Called for every event of the other tools: no assist is made here.
    RenderAssist* assist = context->params->assists.value(context->params->canvasKey, nullptr);
    if (!assist)
        return;
    if (!assist->unmixedBrushes.isEmpty()) {
        BrushManager* manager = BrushManager::current();
        for (const QString& id : std::as_const(assist->unmixedBrushes)) {
            BrushWraper* wrapper = manager ? manager->findBrushById(id) : nullptr;
            if (Brush* b = wrapper ? wrapper->brushRecord() : nullptr)
                b->set_mixcolopen(true);
        }
        assist->unmixedBrushes.clear();
    }
    if (brush && brush->mixcolopen()) {
        brush->set_mixcolopen(false);
        assist->unmixedBrushes.insert(QString::fromStdString(brush->id()));
    }
}

RenderAssist* OrvGLView::enterShapeState(int canvasKey)
{
    RenderAssist* assist = getRenderAssist(canvasKey);
    if (assist->mode != RenderAssist::ModeShapeEditing) {
        assist->mode = RenderAssist::ModeShapeEditing;
        assist->bufferFrozen = false;
    }
    return assist;
}

void OrvGLView::leaveShapeState(int canvasKey, bool submit)
{
    RenderAssist* assist = getRenderAssist(canvasKey);
    if (assist->mode != RenderAssist::ModeShapeEditing)
        return;
    if (ShapeModule* module = shapeModule.get())
        module->finish(submit);
    assist->mode = RenderAssist::ModeNormal;
    renderCanvas(nullptr, canvasKey);
}

void OrvGLView::submitOpenShape(int canvasKey)
{
    RenderAssist* assist = getRenderAssist(canvasKey);
    if (assist->mode != RenderAssist::ModeShapeEditing)
        return;
    if (ShapeModule* module = shapeModule.get()) {
        module->submit();
        module->reset();
    }
    renderCanvas(nullptr, canvasKey);
}

void OrvGLView::shapeToolChanged(int oldTool, int newTool)
{
    ShapeModule* module = shapeModule.get();
    if (!module || !context || !context->params || oldTool == newTool)
        return;
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    if (newTool == TOOL_ID_Shape) {
        // An open shape from a stroke goes in before the tool takes over.
        if (assist->mode == RenderAssist::ModeShapeEditing)
            leaveShapeState(key, true);
        enterShapeState(key);
        module->beginRecognizedShape(false);
        syncShapeWiggly();
        assist->lineType = shapeLineType(module->shapeType);
        return;
    }
    if (oldTool == TOOL_ID_Shape || assist->mode == RenderAssist::ModeShapeEditing) {
        leaveShapeState(key, true);
        // Brush strokes refuse shape line types.
        assist->lineType = DrawLine::NORMAL;
        mEditState = 0;
        suspendMixColor(nullptr);
    }
}

bool OrvGLView::undoShapeEdit()
{
    if (!dropOpenShape())
        return false;
    OrvLog(kShapeWhere, __LINE__, QStringLiteral("undo undoShapeEdit"));
    return true;
}

void OrvGLView::closeToolEditsForRedo(int canvasKey)
{
    if (!context || !context->params || canvasKey != context->params->canvasKey)
        return;
    // Committing them instead would record a step and so empty the redo list.
    if (cancelGradientEdit())
        OrvLog(kShapeWhere, __LINE__, QStringLiteral("redo undoGradientFillEdit"));
    if (dropOpenShape())
        OrvLog(kShapeWhere, __LINE__, QStringLiteral("redo undoShapeEdit"));
}

bool OrvGLView::dropOpenShape()
{
    ShapeModule* module = shapeModule.get();
    const bool fromStroke = module && module->fromOneLineShape;
    if (!module || !module->undoEdit())
        return false;
    if (context && context->params) {
        const int key = context->params->canvasKey;
        RenderAssist* assist = getRenderAssist(key);
        // A shape made from a stroke under another tool leaves the shape state.
        if (fromStroke && currentToolId != TOOL_ID_Shape) {
            leaveShapeState(key, false);
            assist->lineType = DrawLine::NORMAL;
        }
        for (int i = 0; i < 3; ++i) {
            clearIfUsable(assist->strokeTexture(i));
            clearIfUsable(assist->layerSnapshot(i));
        }
        mEditState = 0;
        OrvRect shown = mShapeLastRect;
        mShapeLastRect = OrvRect();
        strokeRect = OrvRect();
        if (shown.isEmpty())
            renderCanvas();
        else
            renderCanvas(&shown, context->params->canvasKey);
    }
    return true;
}

void OrvGLView::drawShapeOverlay()
{
    ShapeModule* module = shapeModule.get();
    if (!module)
        return;
    module->tickMorph();
    module->draw();
}
