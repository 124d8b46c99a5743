// Stroke to shape: the brush tool's strokes feed the shape recogniser; when
// the pen rests on a stroke that it recognises, the stroke is opened in the
// shape tool as an editable shape and the rest of the stroke is dropped.
#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "BrushRules.h"
#include "DrawModel.pb.h"
#include "CommonHelpers.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "MirrorModule.h"
#include "OrvInputEvents.h"
#include "OrvLog.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ShapeModule.h"
#include "ShapeOutlineLayout.h"
#include "ShapeRecognizer.h"
#include "StrokePathSet.h"
#include "TouchModule.h"

#include <memory>

namespace {

const char* const kLine2ShapeWhere = "engine/paint/tools/OrvGLView_line2shape";

bool dualTaperOf(const Brush& brush)
{
    return brush.usedualbrush() && &brush != &Brush::default_instance() && brush.has_dualbrush()
        && brush.dualbrush().opentaper();
}

} // namespace

bool shapeoutline::openingFor(const RecognizedShape& shape, RecognizedOpening& out)
{
    // The kinds 2, 4, 8 and 9 are not produced by the recogniser but open
    // like their neighbours.
    bool fromEllipse = false;
    bool fromArc = false;
    switch (shape.kind) {
    case 1:
        out.lineType = DrawLine::LINE;
        out.shapeType = ShapeType::Line;
        break;
    case 10:
        out.lineType = DrawLine::LINE;
        out.shapeType = ShapeType::LineStrip;
        break;
    case 2:
    case 5:
        out.lineType = DrawLine::POLYGON;
        out.shapeType = ShapeType::Polygon;
        break;
    case 3:
    case 4:
        out.lineType = DrawLine::RECTANGLE;
        out.shapeType = ShapeType::Rectangle;
        break;
    case 6:
    case 8:
        out.lineType = DrawLine::ELLIPSE;
        out.shapeType = ShapeType::Ellipse;
        fromEllipse = true;
        break;
    case 7:
    case 9:
        out.lineType = DrawLine::ELLIPSE;
        out.shapeType = ShapeType::MajorArc;
        fromArc = true;
        break;
    case 11:
        out.lineType = DrawLine::CURVES;
        out.shapeType = ShapeType::MinorArc;
        fromArc = true;
        break;
    default:
        return false;
    }
    out.vertices.clear();
    out.angleDeg = 0.0f;
    if (fromEllipse) {
        if (shape.ellipse) {
            out.vertices = shape.ellipse->corners;
            out.angleDeg = shape.ellipse->angle;
        }
    } else if (fromArc) {
        if (shape.arc) {
            out.vertices = shape.arc->corners;
            out.vertices << shape.arc->start << shape.arc->middle << shape.arc->end;
            // A circle arc opens unrotated.
            out.angleDeg = out.shapeType == ShapeType::MajorArc ? shape.arc->angle : 0.0f;
        }
    } else if (shape.vertices) {
        out.vertices = *shape.vertices;
    }
    return !out.vertices.isEmpty();
}

ShapeRecognizer& OrvGLView::shapeRecognizerState()
{
    if (!shapeRecognizer)
        bindShapeRecognizer();
    return *shapeRecognizer;
}

void OrvGLView::bindShapeRecognizer()
{
    if (!shapeRecognizer)
        shapeRecognizer = std::make_shared<ShapeRecognizer>();
    shapeRecognizer->init(context, [this] { onLine2Shape(); });
    ShapeRecognizerLinks links;
    links.canvasSize = [this] { return QSizeF(canvasWidth, canvasHeight); };
    links.viewSize = [this] { return QSizeF(glWidth, glHeight); };
    // The rest timer goes through the host's thread, so that input waiting
    // there while it is busy reaches the recogniser before the check; the
    // check comes back as the render-thread job "ShapeRecognizer-pause".
    // Not a unique job: an older check still waiting must not shut out the
    // latest one.
    links.delay = [this](int ms, std::function<void()> fn) { postDelayed(ms, fn); };
    links.queueEvent = [this](std::function<void()> job, const QString& name) { queueEvent(job, name, false); };
    links.line2ShapeDelayMs = [this] {
        return m_callback ? m_callback->line2ShapeDelayMs() : ShapeRecognizer::kDefaultDelayMs;
    };
    links.line2ShapeSupportPress = [this] { return !m_callback || m_callback->line2ShapeSupportPress(); };
    shapeRecognizer->setLinks(std::move(links));
}

bool OrvGLView::feedShapeRecognizer(int action, float x, float y, float pressure, float secondary, int64_t timeMs)
{
    const bool press = action == ORV_ACTION_PRESS;
    const bool ends = action == ORV_ACTION_RELEASE || action == ORV_ACTION_CANCEL;
    if (press)
        mStrokeConverted = false;
    else if (mStrokeConverted)
        return true; // the stroke is a shape now: its moves and release are dropped
    if (currentToolId != TOOL_ID_Brush || !context || !context->params || !context->layerManager)
        return false;
    ShapeRecognizer& recognizer = shapeRecognizerState();
    if (ends) {
        // A pen that rested before it was lifted, in input that came in one
        // burst, turns the stroke into a shape as the rest would have.
        if (action == ORV_ACTION_RELEASE && recognizer.endAt(timeMs) && mStrokeConverted)
            return true;
        recognizer.cancelPending();
        return false;
    }
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    LayerOrGroupItem* active = context->layerManager->getActiveItem(key);
    if (!assist || !active || !active->isLayer())
        return false;
    if (assist->mode != RenderAssist::ModeLayerSelection && (!active->isVisibleInTree() || active->isLockInTree()))
        return false;
    const bool hostOn = m_callback && m_callback->line2Shape();
    if (press) {
        // A shape still open when a new stroke starts goes in first.
        if (ShapeModule* module = context->params->shapeModule; module && module->isShapeOpen())
            submitOpenShape(key);
        lineToShapeLatched = hostOn;
        recognizer.reset();
    }
    // The recogniser keeps the stroke's pressure profile only where the
    // host asks for it; a device without pressure counts as full pressure.
    const bool keepPressure = !m_callback || m_callback->line2ShapeSupportPress();
    float p = pressure < 0 ? 100.0f : pressure;
    float s = secondary < 0 ? p : secondary;
    if (!keepPressure)
        p = s = 100.0f;
    recognizer.addPt(x, y, p, lineToShapeLatched || hostOn, s, timeMs);
    // A rest before this point may have made the stroke a shape.
    return mStrokeConverted;
}

void OrvGLView::onLine2Shape()
{
    OrvLog(kLine2ShapeWhere, __LINE__, QStringLiteral("onLine2Shape-begin"), false);
    ShapeRecognizer& recognizer = shapeRecognizerState();
    RecognizedShape shape = recognizer.recognize();
    OrvLog(kLine2ShapeWhere, __LINE__, QStringLiteral("onLine2Shape-1"), false);
    // This operation owns the recognition records, on every path.
    const std::unique_ptr<QList<OrvPoint>> vertices(shape.vertices);
    const std::unique_ptr<ShapeEllipse> ellipse(shape.ellipse);
    const std::unique_ptr<ShapeArc> arc(shape.arc);

    if (!context || !context->params || !context->layerManager)
        return;
    PaintParams* params = context->params;
    const int key = params->canvasKey;
    LayerOrGroupItem* active = context->layerManager->getActiveItem(key);
    // A stroke in progress of the drawing tools.
    if (shape.kind == RecognizedShapeKind::None || touchMode != 1 || !active || !currentLine || !strokePaths)
        return;

    shapeoutline::RecognizedOpening opening;
    if (!shapeoutline::openingFor(shape, opening))
        return;
    OrvLog(kLine2ShapeWhere, __LINE__, QStringLiteral("onLine2Shape-2 kind: %1").arg(shape.kind), false);
    ShapeModule* module = params->shapeModule;
    if (!module) {
        OrvLog(kLine2ShapeWhere, __LINE__, QStringLiteral("onLine2Shape no shape tool to open the shape in"));
        return;
    }
    RenderAssist* assist = getRenderAssist(key);
    if (!assist)
        return;

    // The stroke record becomes the shape's; kept as it was in case the
    // shape cannot be opened and the stroke goes on.
    const DrawLine drawnRecord = *currentLine;
    const int drawnLineType = strokeLineType;
    const int drawnBrushType = strokeBrushType;
    const int assistMode = assist->mode;
    const int assistLineType = assist->lineType;
    const OrvRect drawnRect = strokeRect;
    const bool drawnFrozen = assist->bufferFrozen;
    moveDistance = 0;
    moveDistanceAccumulating = false;
    strokeLineType = assist->lineType;
    DrawLine& line = *currentLine;
    line.set_layerid(active->getId().toStdString());
    line.set_ver(lineVersion);
    line.set_linetype(DrawLine::LineType(strokeLineType));
    if (params->mirrorModule) {
        if (const MirrorInfo* mirror = params->mirrorModule->getMirrorInfo(true))
            *line.mutable_mirror() = *mirror;
    }
    strokeRect = OrvRect();
    assist->bufferFrozen = false;
    line.set_brushtype(DrawLine::BRU_NORMAL);
    strokeBrushType = DrawLine::BRU_NORMAL;
    int s1 = 0, s2 = 0, s3 = 0;
    threeDistinctSeeds(s1, s2, s3);
    line.set_randomseed(s1);
    const bool wiggly = params->wigglyDraft;
    if (wiggly) {
        WigglyLineInfo* info = line.mutable_wigglylineinfo();
        info->set_randomseed1(s1);
        info->set_randomseed2(s2);
        info->set_randomseed3(s3);
    }
    module->strokeRecord = currentLine.get();

    // The drawn stroke's taper profile, laid on in full so that the shape
    // can take it over; the drawn points get their own values back.
    QList<QList<float>> savedTapers;
    const Brush* brush = PaintEngine::getInstance()->getCurrentBrush(key);
    const bool keepPressure = !m_callback || m_callback->line2ShapeSupportPress();
    if (brush && keepPressure && !shape.points.isEmpty() && strokePaths->primary().pointCount() >= 1
        && (brush->opentaper() || dualTaperOf(*brush))
        && ::isPlainNormalStroke(line.brushtype(), brush, isSalixLeafLine(&line), true)) {
        for (int copy = 0; copy < (wiggly ? 3 : 1); ++copy) {
            const OrvPath& path = strokePaths->pathAt(copy);
            QList<float> pairs;
            pairs.reserve(path.pointCount() * 2);
            for (int j = 0; j < path.pointCount(); ++j)
                pairs << path.point(j).mainTaper << path.point(j).assistTaper;
            savedTapers.append(pairs);
        }
        const TouchModule& touch = touchModuleState();
        strokePaths->selectBrushState(true);
        if (brush->opentaper())
            strokePaths->applyTaper({touch.taperHead, touch.taperTail, true, brush->tapereffect(), true});
        if (dualTaperOf(*brush)) {
            strokePaths->selectBrushState(false);
            strokePaths->applyTaper(
                {touch.dualTaperHead, touch.dualTaperTail, true, brush->dualbrush().tapereffect(), true});
            strokePaths->selectBrushState(true);
        }
    }

    discardTailPreview(*assist);
    if (assist->mode != RenderAssist::ModeShapeEditing)
        assist->mode = RenderAssist::ModeShapeEditing;
    assist->lineType = opening.lineType;
    module->line2ShapeSupportPress = [this] { return !m_callback || m_callback->line2ShapeSupportPress(); };
    module->beginRecognizedShape(true);
    module->setRecognizedShape(ShapeType(opening.shapeType), &opening.vertices, opening.angleDeg, currentLine.get(),
                               &shape.points, shape.turns, strokePaths.get(), savedTapers);
    if (!module->isShapeOpen()) {
        // Refused (too few vertices for its type): the stroke stays a stroke.
        OrvLog(kLine2ShapeWhere, __LINE__, QStringLiteral("onLine2Shape shape not opened, kind: %1").arg(shape.kind));
        module->strokeRecord = nullptr;
        *currentLine = drawnRecord;
        strokeLineType = drawnLineType;
        strokeBrushType = drawnBrushType;
        strokeRect = drawnRect;
        assist->mode = assistMode;
        assist->lineType = assistLineType;
        assist->bufferFrozen = drawnFrozen;
        return;
    }

    // The drawn stroke ends here without a commit: undo no longer waits
    // for it, and its moves and release are dropped.
    touchMode = 0;
    strokeState = 0;
    // The shape's preview replaces what the stroke buffers held, the copy
    // of the target taken at the press included.
    strokeSmear = false;
    smudgeSourceTaken = false;
    mStrokeConverted = true;
    recognizer.cancelPending();
    mStrokeConvertPending = false;
    renderCanvas(nullptr, key);
    OrvLog(kLine2ShapeWhere, __LINE__, QStringLiteral("onLine2Shape-end"), false);
    postEvent([this] { resetMouseCursor(false); });
}

void OrvGLView::cancelShapeRecognition()
{
    if (shapeRecognizer)
        shapeRecognizer->cancelPending();
}

bool OrvGLView::canRecognizeShapeNow()
{
    if (currentToolId != TOOL_ID_Brush || touchMode != 1 || mStrokeConverted || !context || !context->params
        || !context->layerManager || !currentLine)
        return false;
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    if (!assist || assist->mode != RenderAssist::ModeNormal)
        return false;
    LayerOrGroupItem* active = context->layerManager->getActiveItem(key);
    if (!active || !active->isLayer() || active->isMaskActive() || !active->isVisibleInTree() || active->isLockInTree())
        return false;
    const Brush* brush = PaintEngine::getInstance()->getCurrentBrush(key);
    return brush
        && ::isPlainNormalStroke(currentLine->brushtype(), brush, isSalixLeafLine(currentLine.get()), true);
}
