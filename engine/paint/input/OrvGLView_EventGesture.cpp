// Pan, zoom and rotate gestures, scroll values and the host's tool modules.
#include "OrvGLView.h"

#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kZoomDragMinPx = 10;
constexpr int kScaleTimerMs = 20;

int primaryScreenWidth(int fallback)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : fallback;
}

// Inside the limits, the limits themselves allowed.
bool withinZoomLimits(const ViewTransform& vt, float zoom) { return zoom >= vt.minZoom() && zoom <= vt.maxZoom(); }
} // namespace

void OrvGLView::zoomAnchored(float viewX, float viewY, float factor)
{
    ViewTransform* vt = context->viewTransform;
    const OrvPoint c = vt->viewToCanvas(viewX, viewY);
    const float cx = std::clamp(c.x, 0.0f, vt->canvasWidth());
    const float cy = std::clamp(c.y, 0.0f, vt->canvasHeight());
    const OrvPoint v = vt->canvasToView(cx, cy);
    vt->scaleAround(v.x, v.y, factor);
}

void OrvGLView::handlePan(const OrvTouchEvent& event)
{
    const OrvTouchPoint& pt = event.points[0];
    if (event.action == ORV_ACTION_PRESS) {
        dragPos[0] = pt.x;
        dragPos[1] = pt.y;
        return;
    }
    if (event.action == ORV_ACTION_RELEASE || event.action == ORV_ACTION_CANCEL) {
        resetMouseCursor(false);
        return;
    }
    if (event.action != ORV_ACTION_MOVE)
        return;
    ViewTransform* vt = context->viewTransform;
    float dx = pt.x - dragPos[0];
    float dy = pt.y - dragPos[1];
    const float w = vt->canvasWidth();
    const float h = vt->canvasHeight();
    const OrvPoint corners[4] = {vt->canvasToView(0, 0), vt->canvasToView(w, 0), vt->canvasToView(0, h),
                                 vt->canvasToView(w, h)};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const OrvPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Keep at least a tenth of the view's width and height able to reach the canvas.
    const float vw = vt->viewWidth();
    const float vh = vt->viewHeight();
    if (minX > 0.9f * vw && dx > 0)
        dx = 0;
    else if (maxX < 0.1f * vw && dx < 0)
        dx = 0;
    if (minY > 0.9f * vh && dy > 0)
        dy = 0;
    else if (maxY < 0.1f * vh && dy < 0)
        dy = 0;
    vt->translateBy(dx, dy);
    transformChanged = true;
    dragPos[0] = pt.x;
    dragPos[1] = pt.y;
    const OrvPoint c = vt->viewToCentered(pt.x, pt.y);
    rotationVector[0] = c.x;
    rotationVector[1] = c.y;
    notifyScrollValueChanged(true, 0);
    updateView();
}

void OrvGLView::handleRotate(const OrvTouchEvent& event)
{
    if (!m_callback || !m_callback->canvasCanRotate()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前画布不可旋转，请修改设置后再操作！")));
        return;
    }
    if (!pointerDown)
        return;
    ViewTransform* vt = context->viewTransform;
    const OrvTouchPoint& pt = event.points[0];
    const OrvPoint c = vt->viewToCentered(pt.x, pt.y);
    if (event.action == ORV_ACTION_PRESS) {
        rotationVector[0] = c.x;
        rotationVector[1] = c.y;
        return;
    }
    if (event.action != ORV_ACTION_MOVE)
        return;
    const float angle = std::atan2(c.y, c.x) - std::atan2(rotationVector[1], rotationVector[0]);
    vt->rotateAround(angle, 0, 0);
    transformChanged = true;
    rotationVector[0] = c.x;
    rotationVector[1] = c.y;
    notifyScrollValueChanged(true, 0);
    updateView();
}

void OrvGLView::handleZoomDrag(const OrvTouchEvent& event)
{
    ViewTransform* vt = context->viewTransform;
    const OrvTouchPoint& pt = event.points[0];
    if (event.action == ORV_ACTION_PRESS) {
        zoomDragMoved = false;
        dragPos[0] = pt.x;
        dragPos[1] = pt.y;
        return;
    }
    const float z = vt->getScale();
    if (event.action == ORV_ACTION_MOVE) {
        const float d = pt.x - dragPos[0];
        if (std::abs(d) < kZoomDragMinPx)
            return;
        zoomDragMoved = true;
        const float screenW = float(primaryScreenWidth(2560));
        const float exponent = (vt->maxZoom() - vt->minZoom()) / (screenW * 0.5f) * std::abs(d);
        const float factor = std::pow(d > 0 ? 1.2f : 0.9f, exponent);
        const float next = z * factor;
        if (!(next > vt->minZoom() && next < vt->maxZoom()))
            return;
        zoomAnchored(pressPos[0], pressPos[1], factor);
        transformChanged = true;
        notifyScrollValueChanged(true, 0);
        dragPos[0] = pt.x;
        dragPos[1] = pt.y;
        updateView();
        return;
    }
    if (event.action != ORV_ACTION_RELEASE || zoomDragMoved)
        return;
    // A click steps to the next preset.
    const std::vector<float>& stops = vt->zoomStops();
    float target = z;
    if (zoomClickIn) {
        auto it = std::find_if(stops.begin(), stops.end(), [z](float s) { return s > z + 0.00001f; });
        if (it != stops.end())
            target = *it;
    } else {
        auto it = std::find_if(stops.rbegin(), stops.rend(), [z](float s) { return s < z - 0.00001f; });
        if (it != stops.rend())
            target = *it;
    }
    zoomAnchored(pressPos[0], pressPos[1], target / z);
    if (target != z)
        transformChanged = true;
    notifyScrollValueChanged(true, 0);
    updateView();
}

void OrvGLView::handleWheel(const OrvWheelEvent& event)
{
    if (cursorPos[0] < 0 || cursorPos[1] < 0 || event.delta == 0)
        return;
    ViewTransform* vt = context->viewTransform;
    const float notches = std::abs(event.delta) / 120.0f;
    const float factor = std::pow(event.delta < 0 ? 0.9f : 1.2f, std::max(notches, 1.0f));
    if (!withinZoomLimits(*vt, vt->getScale() * factor))
        return;
    zoomAnchored(cursorPos[0], cursorPos[1], factor);
    transformChanged = true;
    notifyScrollValueChanged(true, 0);
    updateView();
}

void OrvGLView::handleScaleTimer(long long id, bool zoomIn)
{
    if (id != scaleTimerId.load())
        return;
    queueEventUnique([this, id, zoomIn] { scaleTimerStep(id, zoomIn); }, QStringLiteral("OrvGLView::handleScaleTimer"),
                     true);
}

void OrvGLView::scaleTimerStep(long long id, bool zoomIn)
{
    if (currentToolId == TOOL_ID_Scale && pointerDown)
        return;
    ViewTransform* vt = context->viewTransform;
    transformChanged = true;
    const float factor = zoomIn ? 1.1f : 0.93f;
    if (!withinZoomLimits(*vt, vt->getScale() * factor))
        return;
    float x = vt->viewWidth() / 2;
    float y = vt->viewHeight() / 2;
    if (pointerDown) {
        x = lastPos[0];
        y = lastPos[1];
    } else if (cursorPos[0] > 0 && cursorPos[1] > 0) {
        x = cursorPos[0];
        y = cursorPos[1];
    }
    zoomAnchored(x, y, factor);
    notifyScrollValueChanged(true, 0);
    delay(kScaleTimerMs, [this, id, zoomIn] { handleScaleTimer(id, zoomIn); });
}

void OrvGLView::handleTwoFingers(const OrvTouchEvent& event)
{
    ViewTransform* vt = context->viewTransform;
    const OrvPoint a = vt->viewToCentered(event.points[0].x, event.points[0].y);
    const OrvPoint b = vt->viewToCentered(event.points[1].x, event.points[1].y);
    const float a0x = twoFingerPoints[0], a0y = twoFingerPoints[1];
    const float b0x = twoFingerPoints[2], b0y = twoFingerPoints[3];
    const float midX = (a.x + b.x) / 2, midY = (a.y + b.y) / 2;
    const float mid0X = (a0x + b0x) / 2, mid0Y = (a0y + b0y) / 2;

    // Pan first, so the content under the old midpoint is under the new one;
    // rotating and zooming about that point then keep it there.
    vt->translateBy(midX - mid0X, -(midY - mid0Y));
    const float angle = std::atan2(a.y - b.y, a.x - b.x) - std::atan2(a0y - b0y, a0x - b0x);
    vt->rotateAround(angle, midX, midY);
    const float span0 = std::hypot(a0x - b0x, a0y - b0y);
    if (span0 > 0) {
        const float z = vt->getScale();
        const float target = std::clamp(z * std::hypot(a.x - b.x, a.y - b.y) / span0, vt->minZoom(), vt->maxZoom());
        const float viewMidX = (event.points[0].x + event.points[1].x) / 2;
        const float viewMidY = (event.points[0].y + event.points[1].y) / 2;
        zoomAnchored(viewMidX, viewMidY, target / z);
    }
    transformChanged = true;
    twoFingerPoints[0] = a.x;
    twoFingerPoints[1] = a.y;
    twoFingerPoints[2] = b.x;
    twoFingerPoints[3] = b.y;
    updateView();
}

void OrvGLView::refreshLastTouchEndPos()
{
    if (!draftLoaded || !context || !context->viewTransform)
        return;
    QMutexLocker lock(&viewMutex);
    if (!lastTouchEndSet)
        return;
    const OrvPoint v = context->viewTransform->canvasToView(lastTouchEndCanvas[0], lastTouchEndCanvas[1]);
    lastTouchEndView[0] = v.x;
    lastTouchEndView[1] = v.y;
}

void OrvGLView::notifyScrollValueChanged(bool post, int wrap)
{
    refreshLastTouchEndPos();
    if (replayPlaying || !draftLoaded)
        return;
    const ViewTransform* vt = context->viewTransform;
    const ViewTransform::ScrollValues s = vt->getScrollValues(kScrollMargin, kScrollMargin);
    float angle = s.rotation;
    if (wrap > 0 && std::lround(angle) == 180)
        angle = -180;
    else if (wrap < 0 && std::lround(angle) == -180)
        angle = 180;
    OrvPaintCallback* host = m_callback;
    if (!host)
        return;
    const float minZoom = vt->minZoom();
    const float maxZoom = vt->maxZoom();
    auto report = [host, s, angle, minZoom, maxZoom] {
        host->onScrollChanged(s.scale, angle, s.hSize, s.hPosition, s.vSize, s.vPosition, minZoom, maxZoom);
    };
    if (post)
        postEvent(report);
    else
        report();
}

void OrvGLView::updateUIModuleEnable()
{
    switch (currentToolId) {
    case TOOL_ID_Move:
    case TOOL_ID_Rot:
    case TOOL_ID_Scale:
        // No image deformation is held by the paint parameters yet.
        notifyUIModuleEnableChanged(true, true, true, true, true, true);
        break;
    case TOOL_ID_Pot:
        notifyUIModuleEnableChanged(false, false, true, false, true, true);
        break;
    case TOOL_ID_Filter: {
        const RenderAssist* assist = context->params->assists.value(context->params->canvasKey);
        const bool m = !assist || assist->mode != RenderAssist::ModeLayerFilter;
        notifyUIModuleEnableChanged(m, m, m, m, false, false);
        break;
    }
    case TOOL_ID_Select:
        notifyUIModuleEnableChanged(false, true, true, true, true, false);
        break;
    case TOOL_ID_Shape:
        notifyUIModuleEnableChanged(true, true, true, true, true, false);
        break;
    case TOOL_ID_GradientFill:
        notifyUIModuleEnableChanged(false, false, false, false, true, true);
        break;
    case TOOL_ID_Liquefy:
    case TOOL_ID_Deform_Layer:
    case TOOL_ID_Change_Canvas:
    case TOOL_ID_Change_Image:
    case TOOL_ID_Text:
        notifyUIModuleEnableChanged(false, false, false, false, false, false);
        break;
    default:
        notifyUIModuleEnableChanged(true, true, true, true, true, true);
        break;
    }
}

void OrvGLView::notifyUIModuleEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
                                            bool brushFlowEnable, bool layerEnable, bool animEnable)
{
    if (replayPlaying) {
        layersUsable = true;
        return;
    }
    if (!draftLoaded)
        return;
    layersUsable = layerEnable;
    OrvPaintCallback* host = m_callback;
    if (!host)
        return;
    postEvent([=] {
        host->onLayoutEnableChanged(brushEnable, brushSizeEnable, brushOpacityEnable, brushFlowEnable, layerEnable,
                                    animEnable);
    });
}
