// Routing of single-pointer input to the current tool: pointer bookkeeping,
// pen angles, shortcut tools, and for the drawing tools the stroke input
// filter in front of the stroke steps.
#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "BrushWraper.h"
#include "CanvasLiveStroke.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "Math.h"
#include "OrvEngine.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "api/IOrvBrushManager.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPenBrushType = 1;
constexpr int kEraserBrushType = 2;
constexpr int kLeafBrushType = 4;

// The brush library's brush type of a tool's brushes; 0 for other tools.
int toolBrushType(int tool)
{
    switch (tool) {
    case TOOL_ID_Brush:
        return kPenBrushType;
    case TOOL_ID_Eraser:
        return kEraserBrushType;
    case TOOL_ID_Tumo:
        return 3;
    case TOOL_ID_Leaf:
        return kLeafBrushType;
    default:
        return 0;
    }
}

bool isDrawingTool(int tool)
{
    return tool == TOOL_ID_Brush || tool == TOOL_ID_Eraser || tool == TOOL_ID_Tumo || tool == TOOL_ID_Leaf;
}

int wrapDegrees(double degrees)
{
    int d = int(std::lround(degrees)) % 360;
    return d < 0 ? d + 360 : d;
}
} // namespace

void OrvGLView::resetPenAngleFilters() { penAngles = PenAngleFilter(); }

float OrvGLView::filterTilt(float tilt, float activeAngle)
{
    PenAngleFilter& f = penAngles;
    const float a = activeAngle;
    const float d = std::clamp(tilt, 0.0f, 90.0f);
    const float e = std::max(1.0f - std::fabs(a - 45.0f) / 60.0f, 0.25f);
    float g = 1.0f;
    float rate = 1.0f;
    bool smooth = false;
    if (!f.active && d >= a) {
        f.active = true;
        smooth = true;
    } else if (f.active && d < a - 10.0f * e) {
        f.active = false;
    } else if (f.active) {
        smooth = true;
    }
    if (smooth) {
        const float u = std::clamp((std::fabs(d - a) - 10.0f * e) / (15.0f * e), 0.0f, 1.0f);
        g = (3.0f - 2.0f * u) * u * u;
        rate = 0.25f;
    }
    f.weight += (0.9f * g + 0.1f - f.weight) * rate;
    const bool first = f.tiltCount == 0;
    f.tilts[f.tiltIndex] = d;
    f.tiltIndex = (f.tiltIndex + 1) % 30;
    f.tiltCount = std::min(f.tiltCount + 1, 30);
    int window = int(std::ceil(30.0f * e * (1.0f - g) + 3.0f * g));
    if (window <= 0)
        window = 1;
    const int n = std::min(f.tiltCount, window);
    float sum = 0;
    for (int i = 1; i <= n; ++i)
        sum += f.tilts[(f.tiltIndex - i + 30) % 30];
    const float avg = sum / float(n);
    f.tiltOutput = first ? avg : f.tiltOutput + (avg - f.tiltOutput) * f.weight;
    return f.tiltOutput;
}

int OrvGLView::filterAzimuth(float azimuth, float tilt)
{
    PenAngleFilter& f = penAngles;
    if (tilt < 10.0f && f.azimuthCount > 0)
        return wrapDegrees(f.meanAzimuth);
    if (f.azimuthCount == 15) {
        const double old = f.azimuths[f.azimuthIndex];
        f.sinSum -= std::sin(old);
        f.cosSum -= std::cos(old);
    } else {
        ++f.azimuthCount;
    }
    const double b = double(azimuth) * Math::PI / 180.0;
    f.azimuths[f.azimuthIndex] = float(b);
    f.azimuthIndex = (f.azimuthIndex + 1) % 15;
    f.sinSum += std::sin(b);
    f.cosSum += std::cos(b);
    f.meanAzimuth = float(std::atan2(f.sinSum, f.cosSum) * 180.0 / Math::PI);
    return wrapDegrees(f.meanAzimuth);
}

namespace {
// A brush by id for a tool's brush type: the installed lookup, else the
// engine's brush library.
BrushWraper* brushById(const OrvGLView::ToolBrushLookup& lookup, const QString& id, int brushType)
{
    if (lookup.byId)
        return lookup.byId(id, brushType);
    const auto& manager = engineServices().brushManager;
    IOrvBrushManager* library = manager ? manager() : nullptr;
    return library ? static_cast<BrushWraper*>(library->getBrushById(id, brushType)) : nullptr;
}
} // namespace

BrushWraper* OrvGLView::toolBrush(int brushType)
{
    if (!toolBrushLookup.currentId)
        return nullptr;
    return brushById(toolBrushLookup, toolBrushLookup.currentId(brushType), brushType);
}

void OrvGLView::chooseBrushAtPress(int key, int toolType)
{
    RenderAssist* assist = getRenderAssist(key);
    pointerToolType = toolType;
    if (assist->mode == RenderAssist::ModeLayerSelection) {
        chooseSelectionBrush(key, toolType);
        return;
    }
    if (assist->mode == RenderAssist::ModeLiquefy || currentToolId == TOOL_ID_Pot)
        return; // the liquefy tool chooses its own brush
    PaintEngine* engine = PaintEngine::getInstance();
    if (currentToolId == TOOL_ID_Leaf) {
        // The leaf tool fills with its brush, or cuts leaves out with it.
        if (Brush* leafBrush = engine->getBrush(key, kLeafBrushType))
            leafBrush->set_eraser(!(toolType != OrvTouchPoint::kEraserEnd && leafDrawingMode));
        return;
    }
    if (toolType == OrvTouchPoint::kEraserEnd) {
        switchToEraserEnd(key);
        return;
    }
    const int type = toolBrushType(currentToolId);
    if (type > 0 && toolBrushLookup.currentId) {
        if (BrushWraper* wrapper = toolBrush(type))
            engine->setBrushWraper(key, wrapper);
        else
            engine->getBrush(key, type);
    }
    applyPaintColorToBrush(key);
    if (const Brush* chosen = engine->getCurrentBrush(key))
        brushWidthCopy = chosen->width();
}

void OrvGLView::chooseSelectionBrush(int key, int toolType)
{
    BrushWraper* wrapper = selectionBrushSource ? selectionBrushSource() : nullptr;
    BrushLibrary* library = brushLibrary();
    Brush* brush = wrapper && library ? library->brushOf(wrapper) : nullptr;
    if (!brush)
        return; // no selection brush yet: the key's brush draws the selection
    // The eraser end never takes pixels out: it paints the selection as the pen does.
    brush->set_eraser(selectionEraseMode && toolType != OrvTouchPoint::kEraserEnd);
    brush->set_color(int32_t(0xFF000000u));
    PaintEngine::getInstance()->setBrushWraper(key, wrapper);
    qCInfo(lcOrvView).noquote() << "tool_eraser" << "select";
}

void OrvGLView::applyPaintColorToBrush(int key)
{
    PaintEngine* engine = PaintEngine::getInstance();
    Brush* brush = engine->getCurrentBrush(key);
    // The tools' runtime brushes keep their own colours.
    if (!brush || brush == &Brush::default_instance()
        || QString::fromStdString(brush->id()).startsWith(QStringLiteral("_runtime_inner_")))
        return;
    const uint32_t color = engine->useForeColor ? engine->foreColor : engine->backColor;
    brush->set_color(int32_t(color));
    brush->set_hollowcolor(int32_t(color));
}

void OrvGLView::switchToEraserEnd(int key)
{
    PaintEngine* engine = PaintEngine::getInstance();
    const Brush* current = engine->getCurrentBrush(key);
    if (current && QString::fromStdString(current->id()).startsWith(QStringLiteral("_runtime_inner_"))) {
        qCInfo(lcOrvView).noquote() << "tool_eraser" << "inner brush" << QString::fromStdString(current->id());
        return;
    }
    if (current && current->eraser()) {
        qCInfo(lcOrvView).noquote() << "tool_eraser" << "brush is eraser";
        return;
    }
    BrushWraper* eraser = toolBrush(kEraserBrushType);
    BrushLibrary* library = brushLibrary();
    if (!eraser || !library || !library->brushOf(eraser))
        eraser = brushById(toolBrushLookup, QStringLiteral("GZqo0vtmSpmXsgW8vWrIiQ"), kEraserBrushType);
    if (!eraser || !library || !library->brushOf(eraser))
        return;
    engine->setBrushWraper(key, eraser);
    eraserSwitched = true;
}

void OrvGLView::restoreToolBrush(int key)
{
    eraserSwitched = false;
    const int type = toolBrushType(currentToolId);
    if (type <= 0)
        return;
    PaintEngine* engine = PaintEngine::getInstance();
    if (BrushWraper* wrapper = toolBrush(type)) {
        engine->setBrushWraper(key, wrapper);
    } else if (currentToolId == TOOL_ID_Brush) {
        BrushLibrary* library = brushLibrary();
        if (BrushWraper* first = library ? library->getFirstBrushOfType(kPenBrushType) : nullptr)
            engine->setBrushWraper(key, first);
    }
}

bool OrvGLView::isPlainNormalStroke(const Brush* brush)
{
    // At a press the stroke's brush type is still the tool's.
    int brushType = strokeBrushType;
    bool leaf = isLeafLine(strokeLineType);
    if (touchMode != 1) {
        brushType = currentToolId == TOOL_ID_Tumo ? DrawLine::BRU_SMEAR : DrawLine::BRU_NORMAL;
        leaf = false;
    }
    if (brushType != DrawLine::BRU_NORMAL)
        return false;
    BrushLibrary* library = brushLibrary();
    return !library || !library->needSmearRender(brushType, brush, leaf, true);
}

void OrvGLView::updateCursorPoint(bool press, bool plainNormal, float x, float y, float pressure,
                                  const RenderAssist& assist)
{
    const bool normalStroke = touchMode == 1 && currentLine && currentLine->linetype() == DrawLine::NORMAL;
    if ((press || normalStroke) && assist.mode == RenderAssist::ModeNormal) {
        cursorPointShown = false;
        if (plainNormal) {
            const OrvPoint c = context->viewTransform->viewToCanvas(x, y);
            cursorPoint = OrvPoint(c.x, c.y, pressure, 0, 0, -1);
            cursorPointShown = true;
        }
    }
    if (cursorPointShown)
        cursorPoint.pressure = pressure >= 0 ? pressure : 100.0f;
}

void OrvGLView::dispatchTouchToTool(QList<OrvEvent*>& events, int index)
{
    dispatchTouchEvent(events, index);
    // A brush switched for the pen's eraser end lasts until the stroke ends.
    if (!eraserSwitched || index < 0 || index >= events.size() || !context || !context->params)
        return;
    const int action = events[index]->action;
    if (action == ORV_ACTION_RELEASE || action == ORV_ACTION_CANCEL)
        restoreToolBrush(context->params->canvasKey);
}

void OrvGLView::dispatchTouchEvent(QList<OrvEvent*>& events, int index)
{
    if (index < 0 || index >= events.size() || !context || !context->params || !context->layerManager)
        return;
    auto* event = dynamic_cast<OrvTouchEvent*>(events[index]);
    if (!event || event->pointCount < 1)
        return;
    const bool last = index + 1 == events.size();
    const OrvTouchPoint& point = event->points[0];
    const float x = point.x;
    const float y = point.y;
    const int action = event->action;
    const bool press = action == ORV_ACTION_PRESS;
    const bool move = action == ORV_ACTION_MOVE;
    const bool ends = action == ORV_ACTION_RELEASE || action == ORV_ACTION_CANCEL;

    if (point.toolType == 1 && m_callback && !m_callback->singleFingerPaint())
        return;
    if (event->source == EVENT_SOURCE_RIGHT) {
        if (pointerDown && !rightButtonDown)
            return;
        lastPos[0] = x;
        lastPos[1] = y;
        if (press) {
            pointerDown = rightButtonDown = true;
            pressTimeMs = QDateTime::currentMSecsSinceEpoch();
            pressPos[0] = dragPos[0] = x;
            pressPos[1] = dragPos[1] = y;
            assistLineRightPress(x, y);
        } else if (move) {
            pointerDown = rightButtonDown = true;
        } else if (ends) {
            pointerDown = rightButtonDown = false;
        }
        if (currentToolId == TOOL_ID_GradientFill && context->layerManager->getActiveItem(context->params->canvasKey))
            handleGradientTouch(*event, true);
        return;
    }
    rightButtonDown = false;
    if (event->isFromSystem()) {
        lastPos[0] = x;
        lastPos[1] = y;
        if (press) {
            pointerDown = true;
            pressTimeMs = QDateTime::currentMSecsSinceEpoch();
            pressPos[0] = dragPos[0] = x;
            pressPos[1] = dragPos[1] = y;
        } else {
            pointerDown = move;
        }
    }

    const int key = context->params->canvasKey;
    PaintEngine* engine = PaintEngine::getInstance();
    if (press)
        chooseBrushAtPress(key, point.toolType);
    const Brush* brush = engine->getCurrentBrush(key);
    if (press)
        resetPenAngleFilters();
    if (brush) {
        tiltAngle = filterTilt(point.tilt, brush->tiltactiveangle());
        const bool dualFollows = brush->usedualbrush() && brush != &Brush::default_instance() && brush->has_dualbrush()
            && brush->dualbrush().shaperottype() == 5;
        if (brush->shaperottype() == 5 || (brush->shaperottype() != 4 && dualFollows))
            rotationAngle = float(filterAzimuth(point.azimuth, point.tilt));
        else if (brush->shaperottype() == 4)
            rotationAngle = float(wrapDegrees(double(int(point.rotation))));
        else
            rotationAngle = 0;
    }
    float secondary = -1;
    const float pressure = getPress(*event, 0, 1.0f, &secondary);
    LayerOrGroupItem* active = context->layerManager->getActiveItem(key);

    switch (shortcutTool) {
    case 1:
        if (last)
            handlePan(*event);
        return;
    case 2:
        if (last)
            handleZoomDrag(*event);
        return;
    case 3:
        if (last)
            handleRotate(*event);
        return;
    case 4:
        return;
    case 5:
        if (!active)
            break;
        if (press)
            handleSelectLayerFromMouse(x, y);
        return;
    default:
        break;
    }
    switch (currentToolId) {
    case TOOL_ID_Move:
        if (last)
            handlePan(*event);
        return;
    case TOOL_ID_Rot:
        if (last)
            handleRotate(*event);
        return;
    case TOOL_ID_Scale:
        if (last)
            handleZoomDrag(*event);
        return;
    default:
        break;
    }
    // An open transform follows the pointer whatever tool is chosen.
    if (handleDeformTouch(events, index))
        return;
    if (currentToolId == TOOL_ID_Persp) {
        handleAssistLineTouch(action, x, y);
        return;
    }
    if (currentToolId == TOOL_ID_Mirror && handleMirrorTouch(event))
        return;
    if (dispatchShapeTouch(event, last))
        return;
    // Every other tool acts on the active item.
    if (!active)
        return;
    // The filter's centre handle keeps what it grabs; the rest of the
    // filter tool's input paints.
    if (currentToolId == TOOL_ID_Filter && handleFilterCentre(event, last))
        return;
    if (currentToolId == TOOL_ID_Pot) {
        handlePaintPot(event, false);
        return;
    }
    if (currentToolId == TOOL_ID_GradientFill) {
        handleGradientTouch(*event, false);
        return;
    }
    RenderAssist* assist = getRenderAssist(key);
    // Only the drawing tools, the filter tool and the selection brush go on
    // from here so far.
    const bool selectionBrush = currentToolId == TOOL_ID_Select && assist->mode == RenderAssist::ModeLayerSelection;
    if (!isDrawingTool(currentToolId) && currentToolId != TOOL_ID_Filter && !selectionBrush)
        return;
    // The rest of a stroke that became a shape goes nowhere.
    if (feedShapeRecognizer(action, x, y, pressure, secondary, inputTimeOf(*event)))
        return;

    const bool plainNormal = isPlainNormalStroke(brush);
    updateCursorPoint(press, plainNormal, x, y, pressure, *assist);
    if (press) {
        // The press is the first accepted point; it has no time, so only
        // distance lets the next point through.
        strokeFilterSet = true;
        strokeFilterPos[0] = x;
        strokeFilterPos[1] = y;
        strokeFilterMs = 0;
        moveDistance = 0;
        moveDistanceAccumulating = false;
        touchBegin(event->pointCount, x, y, 0, 0, pressure, 1.0f, false, secondary);
        return;
    }
    if (move) {
        bool render = last || (index > 0 && index % 5 == 0);
        const bool plain = touchMode == 1 && strokeLineType == DrawLine::NORMAL
            && strokeBrushType == DrawLine::BRU_NORMAL && brush && !brush->eraser() && !brush->mixcolopen()
            && !brush->usedualbrush() && !brush->opentaper() && !context->params->wigglyDraft
            && assist->mode == RenderAssist::ModeNormal;
        if (plain)
            render = last;
        const float walked = std::hypot(x - dragPos[0], y - dragPos[1]);
        moveDistance = moveDistanceAccumulating ? moveDistance + walked : walked;
        if (touchMode != 1)
            return;
        float smoothing = 0;
        bool leaf = false;
        if (assist->mode == RenderAssist::ModeNormal) {
            leaf = strokeLineType == DrawLine::SALIXLEAF || strokeLineType == DrawLine::SALIXLEAF_SOLID;
            if (leaf)
                render = true;
            else if (brush)
                smoothing = brush->smoothstrength();
        }
        // When the move happened; moves that came in one burst were accepted
        // at the same moment.
        const int64_t t = inputTimeOf(*event);
        bool accepted = smoothing <= 0 || leaf;
        if (!accepted) {
            const float minDistance = (smoothing * 1.1f + 0.9f)
                * OrvEngine::calcDDXZFilterDist(OrvEngine::getDDXZFilterDist());
            accepted = int(event->source) > 100 || !strokeFilterSet
                || std::hypot(x - strokeFilterPos[0], y - strokeFilterPos[1]) >= minDistance
                || (strokeFilterMs > 0 && t - strokeFilterMs >= OrvEngine::getDDXZFilterMs());
            if (accepted) {
                strokeFilterSet = true;
                strokeFilterPos[0] = x;
                strokeFilterPos[1] = y;
                strokeFilterMs = t;
            }
        }
        if (!accepted) {
            // The last dropped point still moves the preview of a plain stroke.
            if (last && strokeLineType == DrawLine::NORMAL && brush && !brush->eraser()
                && !context->params->wigglyDraft && assist->mode == RenderAssist::ModeNormal && cursorPointShown
                && plainNormal) {
                moveDistanceAccumulating = true;
                touchMove(x, y, pressure, 1.0f, true, false, secondary);
            }
            return;
        }
        moveDistance = 0;
        moveDistanceAccumulating = true;
        const bool drew = touchMove(x, y, pressure, 1.0f, render, true, secondary);
        if (drew && last) {
            const int64_t now = QDateTime::currentMSecsSinceEpoch();
            for (int i = 0; i <= index; ++i) {
                const int64_t age = now - events[i]->eventTimeMs;
                if (events[i]->eventTimeMs > 0 && age > OrvEngine::getDrawEventLogTime())
                    qCInfo(lcOrvView).noquote() << "[touchDraw]"
                                                << "batch-count=" << events.size() << "index=" << i
                                                << "interval=" << age;
            }
            lastTouchDrawMs = now;
        }
        return;
    }
    if (!ends)
        return;
    cursorPointShown = false;
    const bool endsTool = currentToolId == TOOL_ID_Brush || currentToolId == TOOL_ID_Eraser
        || currentToolId == TOOL_ID_Tumo || pointerToolType == OrvTouchPoint::kEraserEnd;
    if (action == ORV_ACTION_RELEASE && event->isFromSystem() && touchMode == 1 && endsTool) {
        const OrvPoint canvas = context->viewTransform->viewToCanvas(x, y);
        QMutexLocker lock(&viewMutex);
        lastTouchEndCanvas[0] = canvas.x;
        lastTouchEndCanvas[1] = canvas.y;
        lastTouchEndView[0] = x;
        lastTouchEndView[1] = y;
        lastTouchEndSet = true;
    }
    touchEnd(event->pointCount, x, y, pressure, 1.0f, true, action == ORV_ACTION_CANCEL, secondary);
    updateView();
    cursorPos[0] = lastPos[0];
    cursorPos[1] = lastPos[1];
}

void OrvGLView::handleSelectLayerFromMouse(float x, float y)
{
    const OrvPoint c = context->viewTransform->viewToCanvas(std::round(x), std::round(y));
    const LayerManager::ItemList items =
        context->layerManager->getLayerItemsAtPoint(int(std::floor(c.x)), int(std::floor(c.y)));
    QList<IOrvLayerOrGroup*> layers;
    for (LayerOrGroupItem* item : items)
        layers.append(item);
    OrvPaintCallback* host = m_callback;
    if (!host)
        return;
    postEvent([host, x, y, layers] { host->showActiveLayers(x, y, layers); });
}
